#include "tools/compose_tool.h"

int main(int argc, char** argv) {
    return RunComposeTool(argc, argv, stdout, stderr);
}
