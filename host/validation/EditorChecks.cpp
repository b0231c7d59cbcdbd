// The editor as a host drives it: rectangle, open and close, idle calls at display rates,
// opening or idling while audio and automation run on other threads, and, with an X server at
// hand, in a real window of the host's. An editor that carries our window layer opens in a window
// of the layer; any other one (drawn with a toolkit of the display system, or OpenGL) opens in a
// window of the host's on the X server, as Linux hosts give it, and never sees a window of the
// layer.
#include "host/HostError.h"
#include "host/plugin/PluginInstance.h"
#include "host/plugin/PluginLibrary.h"
#include "host/system/X11HostWindow.h"
#include "host/validation/BackgroundProcessing.h"
#include "host/validation/Check.h"
#include "host/validation/EditorSession.h"
#include "platform/driver/LayerDriver.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace validation {

namespace {

// The layer's tick clock under the check's control, so idle rates are simulated, not waited for.
class ManualClock {
public:
    ManualClock() { layerdriver::useManualClock(1000); }
    ~ManualClock() { layerdriver::useSystemClock(); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
};

std::string describe(const layerdriver::LiveCounts& counts) {
    return std::to_string(counts.windows) + " window(s), " + std::to_string(counts.deviceContexts) +
           " device context(s), " + std::to_string(counts.gdiObjects) + " drawing object(s), " +
           std::to_string(counts.windowClasses) + " window class(es)";
}

bool sameCounts(const layerdriver::LiveCounts& a, const layerdriver::LiveCounts& b) {
    return a.windows == b.windows && a.deviceContexts == b.deviceContexts &&
           a.gdiObjects == b.gdiObjects && a.windowClasses == b.windowClasses;
}

void idleAt(HostedEditor& editor, int hertz, int calls) {
    for (int call = 0; call < calls; ++call) {
        layerdriver::advanceClock(static_cast<std::uint32_t>(1000 / hertz));
        editor.idle();
    }
}

// A rectangle given before the editor opens stays the same once open; a plug-in may also give
// it only once open, as hosts accept.
void rectangleBeforeOpen(CheckContext& context) {
    PluginInstance plugin(context.library);
    requireAnyEditor(plugin);
    const std::optional<EditorRect> before = askEditorRectangle(plugin);
    {
        HostedEditor editor(plugin, context.library);
        const EditorRect open = editorRectangle(plugin);
        require(!before || (open.left == before->left && open.top == before->top &&
                            open.right == before->right && open.bottom == before->bottom),
                "the editor rectangle changed when the editor opened");
    }
}

// An editor on the X server must take its windows out of the host's when it closes.
void openAndCloseOnServer(CheckContext& context, PluginInstance& plugin) {
    for (int round = 0; round < 2; ++round) {
        HostedEditor editor(plugin, context.library);
        idleAt(editor, 30, 5);
        editor.close();
        const std::size_t left = editor.editorWindows();
        require(left == 0, "after closing the editor " + std::to_string(left) +
                               " window(s) of it stayed in the host's window");
    }
}

void openAndCloseTwice(CheckContext& context) {
    PluginInstance plugin(context.library);
    requireAnyEditor(plugin);
    if (!context.library.carriesWindowLayer()) {
        openAndCloseOnServer(context, plugin);
        return;
    }
    const ManualClock clock;
    std::vector<layerdriver::LiveCounts> afterClose;
    const layerdriver::LiveCounts before = layerdriver::liveCounts();
    for (int round = 0; round < 2; ++round) {
        {
            HostedEditor editor(plugin, context.library);
            idleAt(editor, 30, 5);
        }
        afterClose.push_back(layerdriver::liveCounts());
        require(afterClose.back().windows == before.windows &&
                    afterClose.back().deviceContexts == before.deviceContexts,
                "after closing the editor " + describe(afterClose.back()) + " are left, " +
                    describe(before) + " before it opened");
    }
    require(sameCounts(afterClose[0], afterClose[1]),
            "every open and close leaves more behind: " + describe(afterClose[0]) + ", then " +
                describe(afterClose[1]));
}

// What the editor holds: the layer's objects, or its windows inside the host's on the server.
std::string holdings(HostedEditor& editor) {
    return editor.onXServer() ? std::to_string(editor.editorWindows()) + " window(s)"
                              : describe(layerdriver::liveCounts());
}

void idleAtDisplayRates(CheckContext& context) {
    PluginInstance plugin(context.library);
    requireAnyEditor(plugin);
    const ManualClock clock;
    HostedEditor editor(plugin, context.library);
    for (const int hertz : {15, 60}) {
        // Two simulated seconds, with automation now and then, as a host shows it.
        idleAt(editor, hertz, hertz);
        const std::string settled = holdings(editor);
        for (int call = 0; call < 2 * hertz; ++call) {
            if (plugin.canChangeParameters() && plugin.parameterCount() > 0 && call % 5 == 0) {
                plugin.changeParameter(call % plugin.parameterCount(),
                                       static_cast<float>(call % 11) / 10.0f);
            }
            idleAt(editor, hertz, 1);
        }
        const std::string after = holdings(editor);
        require(settled == after,
                "idling at " + std::to_string(hertz) + " Hz went from " + settled + " to " + after);
    }
}

void openWhileAudioRuns(CheckContext& context) {
    PluginInstance plugin(context.library);
    requireAnyEditor(plugin);
    const ManualClock clock;
    plugin.startAudio(44100.0, 256);
    BackgroundProcessing audio(plugin, 256, context.random());
    for (int round = 0; round < 2 || (audio.processedBlocks() < 50 && audio.running()); ++round) {
        HostedEditor editor(plugin, context.library);
        idleAt(editor, 60, 30);
    }
    audio.stopAndCheck();
}

void parametersFromThreadWhileIdling(CheckContext& context) {
    PluginInstance plugin(context.library);
    requireAnyEditor(plugin);
    if (!plugin.canChangeParameters() || plugin.parameterCount() == 0) {
        throw CheckSkipped("the plug-in has no parameters to change");
    }
    const ManualClock clock;
    HostedEditor editor(plugin, context.library);
    std::atomic<bool> done{false};
    std::thread changer([&plugin, &done, seed = context.random()] {
        std::mt19937_64 random(seed);
        std::uniform_int_distribution<std::int32_t> pick(0, plugin.parameterCount() - 1);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        while (!done.load(std::memory_order_relaxed)) {
            plugin.changeParameter(pick(random), value(random));
        }
    });
    struct StopChanger {
        std::atomic<bool>& done;
        std::thread& thread;
        ~StopChanger() {
            done = true;
            thread.join();
        }
    } stop{done, changer};
    idleAt(editor, 60, 300);
}

// As Linux hosts open it: in a window of the host's on the X server. The editor's window must
// appear inside it with the editor's size, stay through the host hiding and showing its window,
// and be gone once the editor closes.
void inRealWindow(CheckContext& context) {
    PluginInstance plugin(context.library);
    // A window of the display system, which any editor of the interface can draw into.
    if (!announcesEditor(plugin)) {
        throw CheckSkipped("the plug-in announces no editor");
    }
    if (std::getenv("DISPLAY") == nullptr) {
        throw CheckSkipped("no X server to open a window on (DISPLAY is not set)");
    }
    // An editor may tell its size only once open, as hosts accept: its window then starts at a
    // provisional size and takes the editor's.
    const std::optional<EditorRect> before = askEditorRectangle(plugin);
    int width = before ? before->right - before->left : 640;
    int height = before ? before->bottom - before->top : 480;
    std::optional<X11HostWindow> window;
    try {
        window.emplace("validate", width, height);
    } catch (const HostError& error) {
        throw CheckSkipped(error.what());
    }
    require(plugin.send(opcodes::editorOpen, 0, 0, window->parentArgument()) == 1,
            "the editor did not open in a window on the X server");
    if (!before) {
        const std::optional<EditorRect> open = askEditorRectangle(plugin);
        if (!open) {
            plugin.send(opcodes::editorClose);
            throw CheckFailure("the editor gave no usable rectangle, not even once open");
        }
        width = open->right - open->left;
        height = open->bottom - open->top;
        window->resize(width, height);
    }
    auto idleAWhile = [&] {
        for (int call = 0; call < 5; ++call) {
            plugin.send(opcodes::editorIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    idleAWhile();
    window->map(false);
    idleAWhile();
    window->map(true);
    idleAWhile();
    const std::vector<std::uint32_t> inside = window->children();
    const bool oneOfEditorSize =
        inside.size() == 1 && window->sizeOf(inside.front()) == std::make_pair(width, height);
    plugin.send(opcodes::editorClose);
    window->sync();
    require(oneOfEditorSize, "the editor's window inside the host's is missing or not " +
                                 std::to_string(width) + "x" + std::to_string(height));
    require(window->childrenLeft().empty(), "the editor's X window stayed after the editor closed");
}

// Hosts send editor idle on a timer that may run before the editor is ever opened and after it
// closed again; the plug-in must ignore it then.
void idleWithoutEditor(CheckContext& context) {
    PluginInstance plugin(context.library);
    requireAnyEditor(plugin);
    for (int call = 0; call < 3; ++call) {
        plugin.send(opcodes::editorIdle);
    }
    {
        HostedEditor editor(plugin, context.library);
        editor.idle();
    }
    for (int call = 0; call < 3; ++call) {
        plugin.send(opcodes::editorIdle);
    }
}

// Hosts close an instance with its editor open when a project closes or a track is deleted; the
// plug-in must take its editor down with it, and leave no window in the host's.
void closeWithEditorOpen(CheckContext& context) {
    auto plugin = std::make_unique<PluginInstance>(context.library);
    requireAnyEditor(*plugin);
    HostedEditor editor(*plugin, context.library);
    for (int call = 0; call < 3; ++call) {
        editor.idle();
    }
    editor.abandon();
    plugin.reset();
    const std::size_t left = editor.editorWindows();
    require(left == 0, "after the instance closed with its editor open, " + std::to_string(left) +
                           " window(s) of the editor stayed in the host's window");
}

} // namespace

std::vector<Check> editorChecks() {
    return {
        {"editor.rectangle", rectangleBeforeOpen},
        {"editor.open-close", openAndCloseTwice},
        {"editor.idle-rates", idleAtDisplayRates},
        {"editor.open-while-processing", openWhileAudioRuns},
        {"editor.parameter-thread", parametersFromThreadWhileIdling},
        {"editor.x11-window", inRealWindow},
        {"editor.idle-before-open", idleWithoutEditor},
        {"editor.close-with-editor-open", closeWithEditorOpen},
    };
}

} // namespace validation
