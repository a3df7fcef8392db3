/*
 * Starts the program by handing the command line to runApplication.
 */
#include "bootstrap.h"

int main(int argc, char** argv) { return zarvo::runApplication(argc, argv); }
