/*
 * Hands the money procedure to the runtime's start, whose result becomes the exit status.
 */
#include <coinfold/money/coinfold.h>
#include <coinfold/runtime/startup.h>

int main(int argc, char** argv, char** envp) {
  return coinfold::runtime::start(argc, argv, envp, coinfold::money::coinfold);
}
