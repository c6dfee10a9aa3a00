/* The same work as coinfold in plain C: 0.03 added 100 000 times to a total in hundredths,
   each sum checked against the range 0 .. 100 000.00, then the total and 3000.00 printed with
   printf, the same 32 bytes. */
#include <stdio.h>
#include <stdlib.h>

static volatile int three_pennies = 3; /* read at run time, as coinfold's store is */

int main(void) {
  int total = 0;
  for (int done = 0; done < 100000; ++done) {
    int sum = total + three_pennies;
    if (sum < 0 || sum > 10000000) abort();
    total = sum;
  }
  if (printf("%15.4f\n", total / 100.0) < 0) return 1;
  return printf("%15.4f\n", 300000 / 100.0) < 0;
}
