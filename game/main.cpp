// Program entry: builds the game application, opens its window and device,
// runs the message loop and hands back the loop's exit code.
#include "game/GameApp.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/device/GraphicsSystem.h"

#include <memory>
#include <string>

namespace
{
// The sample content is meant to be complete: whatever the game asks for and lacks is said, so a gap
// shows in the first session that meets it.
void LogMissingFile(const std::string& name)
{
    LogLine("Missing file: " + name);
}
} // namespace

int main(int argc, char** argv)
{
    SetMissingFileHook(&LogMissingFile);
    // The game takes no options; the command line is handed on unused.
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }

    auto app = std::make_unique<GameApp>(commandLine, &CreateGraphicsSystem);
    if (Failed(app->Create()))
        return 0;
    const int result = app->Run();
    app.reset();
    return result;
}
