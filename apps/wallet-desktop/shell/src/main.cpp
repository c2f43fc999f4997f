// Tessal Wallet: the desktop program. It reads no option of its own.
#include "app_main.hpp"

int main(int argc, char** argv) { return tessal::shell::run_program(argc, argv); }
