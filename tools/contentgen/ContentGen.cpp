// Draws the sample content's pictures into a program folder: every picture the resource manifest
// names under data/images. The same inputs give the same bytes, so builds are reproducible.
//
//   pavo_contentgen <program folder> <label font.ttf>
//   pavo_contentgen layerset [--words <language sources> <language> <font.ttf> [--only-words]]
//                   <description.txt> <layout folder> [<part.layers>...]            (see LayerSet.h)
//   pavo_contentgen scene <out.xml> <scene.xml> [<part.xml>...]                    (see SceneXml.h)
//   pavo_contentgen ini <out.ini> <part.ini>...                                    (see IniMerge.h)
//   pavo_contentgen lang [--language <code>] <source folder> <out.ini>             (see LangTable.h)
//   pavo_contentgen movie [--words <language sources> <language> <font.ttf>] <source.movie> <out.dat>
//                                                                                   (see MovieArt.h)
#include "tools/contentgen/Art.h"
#include "tools/contentgen/IniMerge.h"
#include "tools/contentgen/LangTable.h"
#include "tools/contentgen/LayerSet.h"
#include "tools/contentgen/MovieArt.h"
#include "tools/contentgen/Paint.h"
#include "tools/contentgen/SceneXml.h"
#include "tools/contentgen/Words.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using namespace ContentGen;

// Each subcommand is tried in turn by its first argument and argument count. A call whose
// arguments fit no subcommand's shape falls through to the later checks, and with any count but 3
// it ends at the usage text.
int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "layerset") {
        int next = 2;
        Words words;
        bool withWords = false, onlyWords = false;
        // "--words" must be followed by sources, language and font, and then at least a
        // description and a layout folder. For example, "layerset --words src en font.ttf desc.txt
        // out" gives argc 8 = 2 + 6.
        if (std::string(argv[next]) == "--words" && argc >= next + 6) {
            withWords = true;
            words.language = argv[next + 2];
            // A language text that cannot be read, or a font that cannot be set, ends the run with
            // exit code 1.
            if (!ReadLangTexts(argv[next + 1], words.language, words.texts) || !SetLabelFont(argv[next + 3]))
                return 1;
            // This skips "--words" and its three values. "--only-words" can only come right after
            // them.
            next += 4;
            if (std::string(argv[next]) == "--only-words") {
                onlyWords = true;
                ++next;
            }
        }
        // A description and a layout folder are needed; any further arguments are part files.
        if (argc >= next + 2) {
            // The list holds the description first, then the parts from argv[next + 2] on. The
            // layout folder at argv[next + 1] stays out of the list.
            std::vector<std::string> descriptions{argv[next]};
            descriptions.insert(descriptions.end(), argv + next + 2, argv + argc);
            const bool ok =
                WriteLayerSet(descriptions, argv[next + 1], withWords ? &words : nullptr, onlyWords);
            ReleaseLabelFont();
            return ok ? 0 : 1;
        }
    }
    if (argc >= 4 && std::string(argv[1]) == "lang") {
        // English unless a language is named.
        const bool named = argc == 6 && std::string(argv[2]) == "--language";
        if (argc == 4 || named)
            return WriteLangTable(argv[argc - 2], named ? argv[3] : "en", argv[argc - 1]) ? 0 : 1;
    }
    if (argc >= 4 && std::string(argv[1]) == "movie") {
        Words words;
        // The only words form has argc 8: argv[3] is the sources, argv[4] the language, argv[5]
        // the font, argv[6] the movie and argv[7] the output.
        const bool withWords = argc == 8 && std::string(argv[2]) == "--words";
        if (argc == 4 || withWords) {
            if (withWords) {
                words.language = argv[4];
                if (!ReadLangTexts(argv[3], words.language, words.texts) || !SetLabelFont(argv[5]))
                    return 1;
            }
            const bool ok = WriteMovie(argv[argc - 2], argv[argc - 1], withWords ? &words : nullptr);
            ReleaseLabelFont();
            return ok ? 0 : 1;
        }
    }
    // argv[2] is the output; every later argument is a part, so argc 4 merges a single part.
    if (argc >= 4 && std::string(argv[1]) == "ini")
        return MergeIni(std::vector<std::string>(argv + 3, argv + argc), argv[2]) ? 0 : 1;
    // argv[2] is the output and argv[3] the scene; parts from argv[4] on may be absent.
    if (argc >= 4 && std::string(argv[1]) == "scene")
        return ComposeScene(argv[3], std::vector<std::string>(argv + 4, argv + argc), argv[2]) ? 0 : 1;
    // Usage errors exit with 2, kept apart from the 1 that a failed write returns.
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: %s program-folder label-font.ttf\n"
                     "       %s layerset [--words sources language font.ttf [--only-words]] description.txt "
                     "folder [part...]\n"
                     "       %s scene out.xml scene.xml [part...]\n       %s ini out.ini part...\n"
                     "       %s lang [--language code] source-folder out.ini\n"
                     "       %s movie [--words sources language font.ttf] source.movie out.dat\n",
                     argv[0], argv[0], argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    // The default form is "program folder, font"; every picture goes under <program
    // folder>/data/images/<group>.
    const std::string root = std::string(argv[1]) + "/data/images/";
    // Pairs a subfolder name with a table of writers; each writer gets the folder path and returns
    // false on failure.
    struct Folder
    {
        const char* name;
        bool (*const* writers)(const std::string&);
        size_t count;
    };
    static bool (*const kCursors[])(const std::string&) = {WriteArrow, WriteHands,     WriteDoor,
                                                           WriteItem,  WriteMagnifier, WriteAim};
    static bool (*const kInterface[])(const std::string&) = {
        WriteButtons, WriteDarkBack, WriteFieldBorder, WriteHints, WriteLine, WriteLoop, WriteParts};
    static bool (*const kGame[])(const std::string&) = {WriteLantern, WriteSparkle, WriteDiary};
    const Folder folders[] = {{"cursors", kCursors, std::size(kCursors)},
                              {"interface", kInterface, std::size(kInterface)},
                              {"game", kGame, std::size(kGame)}};

    // The font is loaded once, before any writer runs. If it fails, no folder is created.
    bool ok = SetLabelFont(argv[2]);
    for (size_t f = 0; f < std::size(folders) && ok; ++f) {
        const Folder& folder = folders[f];
        const std::string dir = root + folder.name;
        std::error_code error;
        // The error_code overload reports failure without throwing, and a folder that already
        // exists is not an error.
        std::filesystem::create_directories(dir, error);
        if (error) {
            std::fprintf(stderr, "pavo_contentgen: cannot create %s: %s\n", dir.c_str(),
                         error.message().c_str());
            ok = false;
        }
        // The first failing writer stops its own group and, through ok, every later group.
        for (size_t i = 0; i < folder.count && ok; ++i)
            ok = folder.writers[i](dir);
    }
    // The font is released on every path once it was tried, whether or not drawing succeeded.
    ReleaseLabelFont();
    return ok ? 0 : 1;
}
