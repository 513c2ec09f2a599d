#include <cstdio>

#include "tools/detect_tool.h"

int main(int argc, char** argv) {
    return RunDetectTool(argc, argv, stdout, stderr);
}
