// The command-line host's editor on the X server: --show works the editor in a real window and
// prints the automation it reports; --x11 saves what the server shows.
#include "ServerClient.h"
#include "XvfbServer.h"

#include "platform/driver/PngFile.h"
#include "support/EditorLayout.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// brisolen-host with the arguments, its standard output read as it runs.
class HostProcess {
public:
    explicit HostProcess(std::vector<std::string> arguments) {
        int output[2];
        if (pipe(output) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            // In a cross build the host runs behind the emulator the tests run under.
            std::vector<std::string> command{BRISOLEN_HOST_LAUNCHER BRISOLEN_HOST_PATH};
            command.insert(command.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& word : command) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(output[1]);
        reader = output[0];
    }
    ~HostProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(reader);
    }

    // Reads until the output holds the text or five seconds have passed.
    bool waitForOutput(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (text.empty() || output.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            pollfd wait{reader, POLLIN, 0};
            if (poll(&wait, 1, 20) > 0) {
                char buffer[256];
                const ssize_t got = read(reader, buffer, sizeof buffer);
                if (got <= 0) {
                    return output.find(text) != std::string::npos;
                }
                output.append(buffer, static_cast<std::size_t>(got));
            }
        }
        return true;
    }
    void signal(int number) { kill(pid, number); }
    // The exit status, -1 when it did not end within five seconds.
    int waitForExit() {
        for (int i = 0; i < 250; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                waitForOutput("");
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    const std::string& text() const { return output; }

private:
    pid_t pid = -1;
    int reader = -1;
    std::string output;
};

class HostCommandTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new XvfbServer();
        ASSERT_TRUE(server->start());
        setenv("DISPLAY", server->display().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // The editor's window inside the host's new top-level window.
    xcb_window_t waitForEditorWindow(const std::vector<xcb_window_t>& before) {
        for (int i = 0; i < 250; ++i) {
            for (xcb_window_t window : client.children(client.root())) {
                if (std::find(before.begin(), before.end(), window) != before.end()) {
                    continue;
                }
                const auto inside = client.children(window);
                if (!inside.empty() && client.viewable(inside.front())) {
                    return inside.front();
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }

    static XvfbServer* server;
    ServerClient client;
};
XvfbServer* HostCommandTest::server = nullptr;

TEST_F(HostCommandTest, ShowPrintsAutomationFromTheRealPointerAndEndsOnCtrlC) {
    const auto before = client.children(client.root());
    HostProcess host({"editor", BRISOLEN_PLUGIN_PATH, "--show"});
    ASSERT_TRUE(host.waitForOutput("shown")) << host.text();
    const xcb_window_t editor = waitForEditorWindow(before);
    ASSERT_NE(editor, 0u);
    const auto [x, y] = client.screenOrigin(editor);
    client.movePointer(x + editorlayout::midHandleX, y + editorlayout::handleTopAtDefault + 4);
    client.button(1, true);
    // The slider reports the value under the press as its loop starts.
    ASSERT_TRUE(host.waitForOutput("automate 0 = ")) << host.text();
    client.movePointer(x + editorlayout::midHandleX, y - 40);
    std::this_thread::sleep_for(100ms);
    client.button(1, false);
    EXPECT_TRUE(host.waitForOutput("automate 0 = 1.0000\n")) << host.text();
    host.signal(SIGINT);
    EXPECT_EQ(host.waitForExit(), 0);
    EXPECT_NE(host.text().find("editor closed"), std::string::npos) << host.text();
}

TEST_F(HostCommandTest, ShowEndsWhenItsWindowGoes) {
    const auto before = client.children(client.root());
    HostProcess host({"editor", BRISOLEN_PLUGIN_PATH, "--show"});
    ASSERT_TRUE(host.waitForOutput("shown")) << host.text();
    const xcb_window_t editor = waitForEditorWindow(before);
    ASSERT_NE(editor, 0u);
    for (xcb_window_t window : client.children(client.root())) {
        if (std::find(before.begin(), before.end(), window) == before.end()) {
            client.destroyWindow(window);
        }
    }
    EXPECT_EQ(host.waitForExit(), 0) << host.text();
}

// An editor that draws with its own connection to the server and tells its size only once open
// is shown in a window of the host's, which takes the editor's size.
TEST_F(HostCommandTest, ShowsAnEditorDrawnWithItsOwnToolkit) {
    HostProcess host({"editor", BRISOLEN_TOOLKIT_EDITOR_PATH, "--show"});
    ASSERT_TRUE(host.waitForOutput("editor 160x90 shown")) << host.text();
    host.signal(SIGINT);
    EXPECT_EQ(host.waitForExit(), 0);
    EXPECT_NE(host.text().find("editor closed"), std::string::npos) << host.text();
}

TEST_F(HostCommandTest, ValidationOpensTheEditorInARealWindow) {
    HostProcess host({"validate", BRISOLEN_PLUGIN_PATH, "--only", "editor.x11-window"});
    EXPECT_EQ(host.waitForExit(), 0) << host.text();
    EXPECT_NE(host.text().find("PASS editor.x11-window"), std::string::npos) << host.text();
}

TEST_F(HostCommandTest, X11PictureEqualsTheInMemoryRendering) {
    const std::string path = std::string(BRISOLEN_TEST_OUTPUT_DIR) + "/host-x11-mid-top.png";
    HostProcess host({"editor", BRISOLEN_PLUGIN_PATH, path, "--x11", "--param", "0=1.0"});
    ASSERT_EQ(host.waitForExit(), 0) << host.text();
    layerdriver::Image shown, expected;
    ASSERT_TRUE(layerdriver::readPng(path, shown));
    ASSERT_TRUE(
        layerdriver::readPng(std::string(BRISOLEN_GOLDEN_DIR) + "/editor-mid-top.png", expected));
    EXPECT_EQ(shown.width, expected.width);
    EXPECT_EQ(shown.height, expected.height);
    EXPECT_TRUE(shown.rgb == expected.rgb);
}

} // namespace
