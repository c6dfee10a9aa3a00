/*
 * Starts the printing procedure through the runtime and returns start's result as exit status.
 */
#include <coinfold/runtime/startup.h>
#include <program/coinfold.h>

int main(int argc, char** argv, char** envp) {
  return coinfold::runtime::start(argc, argv, envp, coinfold::money::coinfold);
}
