/*
 * Passes the command line to app::launch and returns its result as the exit status.
 */
#include "app/Launch.h"

int main(int argc, char** argv)
{
    return app::launch(argc, argv);
}
