// Writes a copy of a saved game whose hero has retired, the way the game marks one (generation -1), for the
// end-to-end runs that need a retired hero beside a playing one: retired_copy FROM TO.
#include "app/BinaryReader.h"
#include "world/client/SaveFile.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: retired_copy FROM TO\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    SaveGameRecord game;
    if (!ReadWholeFile(argv[1], bytes) || !DecodeSaveGame(bytes, game))
    {
        std::fprintf(stderr, "retired_copy: %s is no saved game\n", argv[1]);
        return 1;
    }
    game.hero.generation = -1;
    return WriteSaveGameFile(argv[2], EncodeSaveGame(game)) == SaveWriteResult::Written ? 0 : 1;
}
