// SPDX-License-Identifier: MIT
// snag-code reading static libraries, ar archives, with --binary: every ELF
// member of each form of archive, named as lib.a(member.o), within the
// bounds of one file; a thin archive and damaged ones refused with what is
// wrong, never read past what they hold.
#include "background_program.h"
#include "code_run.h"
#include "codes.h"
#include "elf_image.h"
#include "fixtures.h"
#include "scratch_dir.h"

#include "embedded_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

#ifdef SNAG_CODE_READS_BINARIES

using namespace snag_code_test;

const std::string magic = "!<arch>\n";

// A member header as ar writes it, with the name and size fields as given,
// and whatever it ends with in place of "`\n".
std::string header(std::string_view name, const std::string &size, std::string_view end = "`\n") {
    const auto field = [](std::string_view text, std::size_t width) {
        std::string padded(text.substr(0, width));
        padded.resize(width, ' ');
        return padded;
    };
    return field(name, 16) + field("0", 12) + field("0", 6) + field("0", 6) + field("644", 8) +
           field(size, 10) + std::string(end);
}

// A member: its header, its bytes, and the padding to an even offset.
std::string member(std::string_view name, const std::string &bytes) {
    return header(name, std::to_string(bytes.size())) + bytes + (bytes.size() % 2 ? "\n" : "");
}

// A member of the BSD form, its name ahead of its bytes, padded with NUL
// bytes as some archivers pad it.
std::string bsd_member(const std::string &name, const std::string &bytes) {
    std::string padded = name;
    padded.resize((name.size() + 8) / 8 * 8, '\0');
    return member("#1/" + std::to_string(padded.size()), padded + bytes);
}

const std::string plugin_object = (binaries / "archive_objects" / "plugin.o").string();
const std::string disk_object = (binaries / "archive_objects" / "disk.o").string();

std::vector<std::string> plug_and_disk_codes() {
    return joined(plug_codes, codes_of(disk_base, 14));
}

void expect_refused(const std::string &archive, const std::string &why) {
    const auto run = run_code({"--binary", archive, "1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "snag-code: " + archive + ": " + why + "\n");
}

TEST(SnagCodeArchives, ReadsEveryElfMemberOfEachFormOfArchive) {
    const snag_test::scratch_dir dir;
    const std::string bsd = dir.file("bsd.a");
    // An index of symbols as the BSD form names it, which is no ELF file,
    // and a short name without its '/'.
    snag_test::write_file(bsd, magic + bsd_member("__.SYMDEF SORTED", std::string(8, '\0')) +
                                   bsd_member("plugin_errors_of_the_library.o",
                                              snag_test::contents_of(plugin_object)) +
                                   member("disk.o", snag_test::contents_of(disk_object)));
    const std::vector<std::string> codes = plug_and_disk_codes();
    for (const std::vector<std::string> &form : {std::vector<std::string>{}, {"--json"}}) {
        const auto expected =
            run_code(joined({"-f", plugin_errors, "-f", disk_errors}, joined(form, codes)));
        ASSERT_EQ(expected.status, 0) << expected.err;
        for (const std::string &archive :
             {(binaries / "gnu.a").string(), (binaries / "sysv.a").string(), bsd}) {
            SCOPED_TRACE(archive);
            const auto run = run_code(joined({"--binary", archive}, joined(form, codes)));
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out, expected.out);
        }
    }

    // Mapped by a process, as a linker maps a static library it links.
    background_program program(SNAG_CODE_MAPPER, {(binaries / "gnu.a").string()});
    ASSERT_TRUE(program.ready());
    const auto run = run_code(joined({"--pid", program.pid()}, codes));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, output_from_files({plugin_errors, disk_errors}, codes));
}

// What the case above relies on: each form as its case says.
TEST(SnagCodeArchives, TheArchivesAreOfTheirForms) {
    const std::string gnu = snag_test::contents_of(binaries / "gnu.a");
    EXPECT_EQ(gnu.substr(0, magic.size() + 2), magic + "/ ");
    EXPECT_NE(gnu.find("//" + std::string(14, ' ')), std::string::npos);
    EXPECT_NE(gnu.find("disk_errors_of_the_program.o/\n"), std::string::npos);
    EXPECT_NE(gnu.find("plugin.errors/"), std::string::npos);
    const std::string sysv = snag_test::contents_of(binaries / "sysv.a");
    EXPECT_EQ(sysv.substr(0, magic.size() + 9), magic + "plugin.o/");
    EXPECT_EQ(sysv.find("//"), std::string::npos);
}

TEST(SnagCodeArchives, NamesEachMemberInWarningsAndJson) {
    const std::string gnu = (binaries / "gnu.a").string();
    const std::string xisk = SNAG_CODE_FIXTURES "/binaries/xisk.errors";
    const auto shared = run_code({"--check", "--json", "--binary", gnu, "-f", xisk});
    EXPECT_EQ(shared.status, 1) << shared.err;
    EXPECT_NE(shared.out.find("\"table\":\"disk\",\"file\":\"" + gnu +
                              "(disk_errors_of_the_program.o)\""),
              std::string::npos)
        << shared.out;

    // Records are counted member by member.
    const snag_test::scratch_dir dir;
    const std::string newer = dir.file("newer.a");
    std::string members = magic;
    for (const char part : {'0', '1', '2'}) {
        const std::string name = std::string("newer_format.so.") + part + ".o";
        members += bsd_member(name, snag_test::contents_of(binaries / name));
    }
    snag_test::write_file(newer, members);
    const auto run = run_code(joined({"--binary", newer}, plug_codes));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, output_from_files({plugin_errors}, plug_codes));
    const std::string warning = " (record 1) is a table description of a newer format; it is "
                                "ignored\n";
    EXPECT_EQ(run.err, "snag-code: warning: " + newer + "(newer_format.so.0.o)" + warning +
                           "snag-code: warning: " + newer + "(newer_format.so.2.o)" + warning);

    // A damaged record, in the member that holds it.
    std::string damaged = snag_test::contents_of(gnu);
    damaged[damaged.find("HEX_DIGITS \"") + 5] = '\x13';
    const std::string record = dir.file("record.a");
    snag_test::write_file(record, damaged);
    const auto refused = run_code({"--binary", record, "1"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, record + "(disk_errors_of_the_program.o) (record 1):10: invalid "
                                    "identifier 'HEX_D\\x13GITS'\n");

    // An archive whose members are not ELF holds no descriptions.
    const std::string text = dir.file("text.a");
    snag_test::write_file(text,
                          magic + member("plugin.errors/", snag_test::contents_of(plugin_errors)));
    const auto none = run_code({"--binary", text, "1"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.err, "snag-code: warning: " + text + " holds no table descriptions\n");
}

TEST(SnagCodeArchives, RefusesAThinArchive) {
    expect_refused((binaries / "thin.a").string(),
                   "a thin archive, which holds no members but their paths: read those with "
                   "--binary instead");
}

TEST(SnagCodeArchives, SaysWhatIsWrongWithADamagedArchive) {
    const std::string plugin = snag_test::contents_of(plugin_object);
    ASSERT_GT(plugin.size(), 1000U);
    const std::string whole = member("plugin.o/", plugin);
    const std::string first = "the member at byte 8 ";
    const std::string names = member("//", "abcdefghij");
    const std::string second = "the member at byte " + std::to_string(8 + names.size()) + " ";
    std::string many;
    for (std::size_t i = 0; i <= 65536; ++i) {
        many += member("e/", "");
    }
    const struct {
        const char *what;
        std::string archive;
        std::string why; // after the archive's name
    } cases[] = {
        {"cut in a member", magic + whole.substr(0, whole.size() - 10),
         ": truncated archive: " + first + "ends past it"},
        {"cut in a header", magic + whole.substr(0, 30),
         ": truncated archive: " + first + "has its header cut short"},
        {"a size past the end", magic + header("plugin.o/", "9999999999") + plugin,
         ": truncated archive: " + first + "ends past it"},
        {"a size that is no number", magic + header("plugin.o/", "12a4") + plugin,
         ": damaged archive: " + first + "has no size in its header"},
        {"a negative size", magic + header("plugin.o/", "-5") + plugin,
         ": damaged archive: " + first + "has no size in its header"},
        {"no end of header", magic + header("plugin.o/", std::to_string(plugin.size()), "XX"),
         ": damaged archive: no member header at byte 8"},
        // The next header is looked for after the padding it lacks.
        {"odd padding", magic + header("t/", "3") + "abc" + whole,
         ": damaged archive: no member header at byte 72"},
        {"a long name and no table of names", magic + member("/0", plugin),
         ": damaged archive: " + first + "has a long name, and no table of names precedes it"},
        {"a long name past the table", magic + names + member("/10", plugin),
         ": damaged archive: " + second + "has its name past the end of the table of names"},
        {"a long name without an end", magic + names + member("/3", plugin),
         ": damaged archive: " + second + "has a name without an end in the table of names"},
        {"a long name of 5000 bytes",
         magic + member("//", std::string(5000, 'a') + "/\n") + member("/0", plugin),
         ": damaged archive: the member at byte 5070 has a name longer than 4096 bytes"},
        {"a long name that is no number", magic + names + member("/1x", plugin),
         ": damaged archive: " + second + "has a damaged name"},
        {"a BSD name longer than its member", magic + member("#1/50", "short"),
         ": damaged archive: " + first + "has a damaged name"},
        {"a BSD name of 5000 bytes", magic + member("#1/5000", std::string(5000, 'a')),
         ": damaged archive: " + first + "has a name longer than 4096 bytes"},
        {"65537 members", magic + many, ": damaged archive: more than 65536 members"},
        {"a member cut in its section headers", magic + member("plugin.o/", plugin.substr(0, 100)),
         "(plugin.o): truncated ELF file: its section headers end past it"},
        // Its header would take the next member's bytes.
        {"a member cut in its ELF header", magic + member("short.o/", plugin.substr(0, 20)) + whole,
         "(short.o): truncated ELF file: its header is cut short"},
    };
    const snag_test::scratch_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = dir.file("damaged.a");
        snag_test::write_file(archive, c.archive);
        const auto run = run_code({"--binary", archive, "1"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "snag-code: " + archive + c.why + "\n");
    }
}

// The members of an archive count together, as the one file that links
// them all would: two of 9 MiB of records each, in the holes of a sparse
// file, pass the 16 MiB of one; 4097 of one section each pass its 4096
// sections.
TEST(SnagCodeArchives, BoundsTheRecordsOfAllTheMembersTogether) {
    const snag_test::scratch_dir dir;
    const std::string sparse = dir.file("sparse.a");
    {
        snag_test::elf_section records;
        records.name = snag_tools::record_section;
        records.at_range = true;
        records.offset = std::uint64_t{1} << 20;
        records.size = std::uint64_t{9} << 20;
        const std::string image = snag_test::elf_image({records});
        const std::string size = std::to_string(records.offset + records.size);
        std::ofstream file(sparse, std::ios::binary);
        file << magic << header("one.o/", size) << image;
        file.seekp(static_cast<std::streamoff>(magic.size() + 60 + records.offset + records.size));
        file << header("two.o/", size) << image;
        file.seekp(
            static_cast<std::streamoff>(magic.size() + 2 * (60 + records.offset + records.size)) -
            1);
        file << '\0';
    }
    snag_test::elf_section padding;
    padding.name = snag_tools::record_section;
    padding.bytes = std::string(1, '\0');
    const std::string small = snag_test::elf_image({padding});
    std::string members = magic;
    for (int i = 0; i < 4097; ++i) {
        members += member("padding.o/", small);
    }
    const std::string sections = dir.file("sections.a");
    snag_test::write_file(sections, members);

    const auto bytes = run_code({"--binary", sparse, "1"});
    EXPECT_EQ(bytes.status, 2);
    EXPECT_EQ(bytes.err,
              "snag-code: " + sparse + ": its table descriptions take more than 16777216 bytes\n");
    const auto ranges = run_code({"--binary", sections, "1"});
    EXPECT_EQ(ranges.status, 2);
    EXPECT_EQ(ranges.err,
              "snag-code: " + sections + ": more than 4096 sections snag_descriptions\n");
}

#endif

} // namespace
