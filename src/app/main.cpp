#include "app/analyser.h"

int main(int argc, char** argv)
{
    return run_analyser(argc, argv);
}
