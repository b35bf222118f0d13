#include "startup/run.hpp"

int main(int argc, char** argv) { return zo::run(argc, argv); }
