#include "tools/compose_batch.h"

#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr int kExitNoImage = 3;

bool SameText(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != *b) return false;
    }
    return *a == *b;
}

// Why this file was not written, as its line says it.
std::string FailureLine(size_t index, size_t total, const char* input, const std::string& output,
                        const ComposeOutcome& outcome) {
    std::string line = std::to_string(index) + "/" + std::to_string(total) + " " + input;
    if (outcome.aboutOutput) line += " -> " + output;
    line += ": ";
    if (outcome.exitCode == kExitNoImage) line += "no image: ";
    return line + outcome.problem + "; skipped";
}

}  // namespace

const char* BatchExtension(const char* format) {
    if (format == nullptr) return nullptr;
    const struct {
        const char* name;
        const char* extension;
    } kinds[] = {{"png", ".png"}, {"jpg", ".jpg"}, {"jpeg", ".jpg"}, {"bmp", ".bmp"}};
    for (const auto& kind : kinds) {
        if (SameText(format, kind.name)) return kind.extension;
    }
    return nullptr;
}

std::string BatchOutputPath(const std::string& dir, const std::string& input,
                            const char* extension) {
    const size_t slash = input.find_last_of("/\\");
    std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A name that is all extension (".hidden") keeps it as its stem.
    if (dot != std::string::npos && dot != 0) name.erase(dot);
    std::string path = dir;
    // A folder written with backslashes only (a Windows path) goes on with one.
    const char separator =
        dir.find('\\') != std::string::npos && dir.find('/') == std::string::npos ? '\\' : '/';
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += separator;
    return path + name + extension;
}

int RunComposeBatch(const BatchRequest& request, const ComposeOneFile& compose, FILE* out,
                    FILE* err) {
    std::error_code ec;
    fs::create_directories(request.outDir, ec);
    if (ec || !fs::is_directory(request.outDir, ec)) {
        std::fprintf(err, "tarven-compose: %s: cannot make the output folder\n",
                     request.outDir.c_str());
        return kBatchNoFolder;
    }
    const size_t total = request.files.size();
    std::set<std::string> written;
    size_t failed = 0;
    for (size_t i = 0; i < total; ++i) {
        const char* input = request.files[i];
        const std::string output = BatchOutputPath(request.outDir, input, request.extension);
        ComposeOutcome outcome;
        if (written.count(output) != 0) {
            outcome = {2, "written from an earlier file of this run", true};
        } else if (!request.force && fs::exists(output, ec)) {
            outcome = {2, "exists (--force replaces it)", true};
        } else {
            outcome = compose(input, output.c_str());
        }
        if (outcome.exitCode == 0) {
            written.insert(output);
            std::fprintf(out, "%zu/%zu %s -> %s\n", i + 1, total, input, output.c_str());
            std::fflush(out);
        } else {
            ++failed;
            std::fprintf(err, "%s\n", FailureLine(i + 1, total, input, output, outcome).c_str());
            std::fflush(err);
        }
    }
    std::fprintf(out, "%zu of %zu files written to %s, %zu failed\n", total - failed, total,
                 request.outDir.c_str(), failed);
    return failed == 0 ? kBatchAllWritten : kBatchSomeFailed;
}
