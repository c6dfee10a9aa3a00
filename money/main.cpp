#include "money/coinfold.h"
#include "runtime/startup.h"

int main(int argc, char** argv, char** envp) {
  return coinfold::runtime::start(argc, argv, envp, coinfold::money::coinfold);
}
