// Links open through xdg-open with the link as one argument; only https: and store links.
#include "engine/net/OpenURL.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A stand-in xdg-open on PATH that writes its arguments, NUL-separated, to a file.
class FakeXdgOpen {
public:
    // Builds the script in a directory named after the process id, clearing leftovers first, and
    // puts it at the front of PATH so that it is found before a real xdg-open.
    FakeXdgOpen() {
        dir = std::filesystem::path(::testing::TempDir()) / ("rb-xdg-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "bin");
        record = dir / "argv";
        const auto script = dir / "bin/xdg-open";
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before anything runs it. Each run overwrites the record.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\000' \"$a\"; done > '" << record.string()
                              << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* old = std::getenv("PATH");
        // Copied into a string because the pointer from getenv may not survive the setenv below.
        oldPath = old ? old : "";
        setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
    }
    ~FakeXdgOpen() { setenv("PATH", oldPath.c_str(), 1); }

    // Splits the record at each NUL, so spaces, quotes and newlines inside an argument survive. A
    // missing record gives an empty list.
    std::vector<std::string> Arguments() const {
        std::ifstream in(record, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::vector<std::string> out;
        std::string arg;
        for (char c : s.str()) {
            if (c == '\0') {
                out.push_back(arg);
                arg.clear();
            } else {
                arg += c;
            }
        }
        return out;
    }

    std::filesystem::path dir, record;
    std::string oldPath;
};

TEST(OpenURL, PassesTheLinkAsOneArgumentWhateverItHolds) {
    FakeXdgOpen xdg;
    // This file would appear only if a shell ran the touch commands embedded in the links below.
    const std::string marker = (xdg.dir / "pwned").string();
    struct Row {
        std::string url, opened;
    };
    const Row rows[] = {
        {"https://example.com/a;b;rm -rf ~", "https://example.com/a;b;rm -rf ~"},
        {"https://example.com/$(touch " + marker + ")", "https://example.com/$(touch " + marker + ")"},
        {"https://example.com/`touch " + marker + "`", "https://example.com/`touch " + marker + "`"},
        {"https://example.com/a b 'c' \"d\"", "https://example.com/a b 'c' \"d\""},
        {"market://details?id=com.Selkirra.transport",
         "https://play.google.com/store/apps/details?id=com.Selkirra.transport"},
    };
    for (const Row& r : rows) {
        // Without this, a row whose launch wrote nothing could be judged by the previous row's
        // record.
        std::filesystem::remove(xdg.record);
        engine::LinkLaunch launch = engine::LaunchURL(r.url);
        ASSERT_TRUE(launch.started) << r.url;
        // The exit status is taken before the record is read, since the record is complete only
        // once the script has ended.
        EXPECT_EQ(launch.exitStatus.get(), 0) << r.url;
        // One element is expected: a link split at its spaces would give several. The market: link
        // arrives as its https: store page.
        EXPECT_EQ(xdg.Arguments(), std::vector<std::string>{r.opened}) << r.url;
    }
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a shell ran a command from a link";
}

TEST(OpenURL, RefusesEveryOtherKindOfLink) {
    FakeXdgOpen xdg;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "JavaScript:alert(1)", "http://example.com",
                            "market://search?q=cars", "market://details?id=a;b",
                            "market://details?id=", "-https://example.com", "https://", ""}) {
        EXPECT_FALSE(engine::DesktopLinkFor(url).has_value()) << url;
        EXPECT_FALSE(engine::OpenURL(url)) << url;
    }
    // The constructor emptied the directory, so a record here would mean that the script had run.
    EXPECT_FALSE(std::filesystem::exists(xdg.record));
}

}  // namespace
