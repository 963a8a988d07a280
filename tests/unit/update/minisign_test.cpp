/*
 * Tests signature checking against files made by the real minisign tool rather than stored
 * samples. The suite creates two key pairs, one block of data and three signatures once, and the
 * tests only read them, changing copies in memory. Each test passes key and signature files in
 * Base64 to the parsers or to the verifier, then compares the exact error text, so that a failure
 * for the wrong reason is noticed too. Small helpers take a signature file apart into lines and
 * bytes and rebuild it after one change.
 */
#include "update/minisign.h"

#include "file_bytes.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace travalto {
namespace {

namespace fs = std::filesystem;

using test::read_file;
using test::write_file;

std::string to_base64(const std::string& bytes) {
    // The encoded length counts a terminating NUL: 3 bytes give 4 characters and a length of 5.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back(); // the terminating NUL
    return out;
}

std::string from_base64(const std::string& text) {
    // Decoded data is never longer than its Base64 text, so the text's size is room enough until
    // the real length is known.
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                                text.data(), text.size(), nullptr, &length, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    out.resize(length);
    return out;
}

// A final newline gives no empty last line, while blank lines in between are kept: "a\nb\n" gives
// "a" and "b".
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        // On a last line without a newline, end is npos and the count is far too large; substr
        // then stops at the end of the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// Undoes split_lines for text that ends with a newline; other text gains one.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

// A view without a copy: the string must outlive the span and stay unchanged while it is in use.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

#ifdef _WIN32
constexpr const char* null_device = "NUL";
#else
constexpr const char* null_device = "/dev/null";
#endif

// ASSERT_EQ needs a function that returns void, and a failure leaves only this function, not its
// caller.
void run(const std::string& command) {
    // Input comes from the null device too, so a tool that asks a question gets end of file
    // instead of blocking the tests.
    const std::string quiet = command + " >" + null_device + " 2>&1 <" + null_device;
    ASSERT_EQ(std::system(quiet.c_str()), 0) << command;
}

// Keys and signatures made by the real minisign tool, once for the suite.
class MinisignTest : public testing::Test {
protected:
    // The order matters: the folder comes first, then the keys, then the data file, and last the
    // signatures, which need both.
    static void SetUpTestSuite() {
        // sodium_init returns 0 the first time, 1 when the library is already set up and -1 on
        // failure, so 1 has to pass as well.
        ASSERT_EQ(sodium_init() >= 0, true);
        // The random suffix keeps test runs at the same time out of each other's folder.
        dir_ =
            fs::temp_directory_path() / ("minisign-test-" + std::to_string(std::random_device{}()));
        // create_directory returns false for a folder that already exists, so a name clash stops
        // the setup instead of mixing old files in.
        ASSERT_TRUE(fs::create_directory(dir_)) << dir_; // a fresh folder of its own
        const std::string tool = TRAVALTO_MINISIGN_PATH;
        // The second pair is just as valid as the first; it yields signatures that are sound but
        // belong to another key. With -W the secret key has no password, so signing needs no
        // prompt.
        for (const char* key : {"release", "other"}) {
            run(tool + " -G -W -p " + path(std::string(key) + ".pub") + " -s " +
                path(std::string(key) + ".key"));
        }
        // Binary content with NUL bytes, larger than any single buffer.
        std::mt19937 random(42);
        // Owned by the suite and freed in TearDownTestSuite.
        data_ = new std::string(300000, '\0');
        for (char& c : *data_) {
            // The generator has a fixed seed and the standard defines its output, so each run
            // signs the same bytes.
            c = static_cast<char>(random() & 0xFF);
        }
        write_file(dir_ / "installer.exe", *data_);
        run(tool + " -S -s " + path("release.key") + " -m " + path("installer.exe") + " -x " +
            path("prehashed.minisig") + " -t 'Travalto 0.1.23 prehashed'");
        // The -l switch asks for the legacy form, which signs the file's content itself instead of
        // its hash. The trusted comments differ so that tests can tell the signatures apart.
        run(tool + " -S -l -s " + path("release.key") + " -m " + path("installer.exe") + " -x " +
            path("legacy.minisig") + " -t 'Travalto 0.1.23 legacy'");
        run(tool + " -S -s " + path("other.key") + " -m " + path("installer.exe") + " -x " +
            path("other.minisig") + " -t 'signed with another key'");
    }

    static void TearDownTestSuite() {
        delete data_;
        data_ = nullptr;
        std::error_code ignored;
        // The overload with an error code does not throw for a file that cannot be removed; a
        // leftover folder does not fail the suite.
        fs::remove_all(dir_, ignored);
    }

    static std::string path(const std::string& name) { return (dir_ / name).string(); }
    // The verifier expects the whole file in Base64, although the key and signature lines inside
    // are Base64 already, so these are encoded twice.
    static std::string file_base64(const std::string& name) {
        return to_base64(read_file(dir_ / name));
    }
    // Valid only between the suite's setup and teardown, since it dereferences the shared pointer.
    static const std::string& data() { return *data_; }

    inline static fs::path dir_;
    inline static std::string* data_ = nullptr;
};

TEST_F(MinisignTest, APrehashedSignatureVerifiesOverPiecesAsTheyArrive) {
    const auto key = parse_minisign_public_key(file_base64("release.pub"));
    const auto prehashed = parse_minisign_signature(file_base64("prehashed.minisig"));
    const auto legacy = parse_minisign_signature(file_base64("legacy.minisig"));
    const auto other = parse_minisign_signature(file_base64("other.minisig"));
    // All four must have parsed before the code below dereferences them.
    ASSERT_TRUE(key.ok() && prehashed.ok() && legacy.ok() && other.ok());

    // Uneven pieces, an empty one among them, as a network delivers them.
    const auto hash_in_pieces = [](std::span<const std::uint8_t> bytes) {
        MinisignPrehash prehash;
        std::size_t piece = 1;
        while (!bytes.empty()) {
            // Pieces grow as 1, 10, 37, 118 and so on, so that their edges fall at uneven offsets;
            // the last one is cut to what remains.
            const std::size_t size = std::min(piece, bytes.size());
            prehash.update(bytes.first(size));
            // An empty update must leave the hash as it was.
            prehash.update({});
            bytes = bytes.subspan(size);
            piece = piece * 3 + 7;
        }
        return prehash.finish();
    };
    const MinisignHash hash = hash_in_pieces(bytes_of(data()));
    const auto verified = verify_minisign_prehashed(*key, *prehashed, hash);
    EXPECT_TRUE(verified.ok()) << verified.error();

    // One bit of the very last byte changes, which shows that the final, shorter piece is hashed
    // as well.
    std::string altered = data();
    altered.back() = static_cast<char>(altered.back() ^ 1);
    EXPECT_EQ(
        verify_minisign_prehashed(*key, *prehashed, hash_in_pieces(bytes_of(altered))).error(),
        "signature verification failed");
    // The key id is compared first, so a foreign signature gets its own message instead of a
    // failed verification.
    EXPECT_EQ(verify_minisign_prehashed(*key, *other, hash).error(),
              "The signature was created with a different key than the one provided.");
    // A legacy signature covers the file, not its hash.
    EXPECT_EQ(verify_minisign_prehashed(*key, *legacy, hash).error(),
              "signature verification failed");
}

TEST_F(MinisignTest, BothAlgorithmsVerify) {
    const auto key = parse_minisign_public_key(file_base64("release.pub"));
    ASSERT_TRUE(key.ok()) << key.error();

    const auto prehashed = parse_minisign_signature(file_base64("prehashed.minisig"));
    ASSERT_TRUE(prehashed.ok()) << prehashed.error();
    EXPECT_EQ(prehashed->algorithm, MinisignAlgorithm::Prehashed);
    EXPECT_EQ(prehashed->trusted_comment, "Travalto 0.1.23 prehashed");
    // The id in the signature file names the key that made it; verification depends on this match.
    EXPECT_EQ(prehashed->key_id, key->key_id);
    const auto prehashed_ok = verify_minisign(*key, *prehashed, bytes_of(data()));
    EXPECT_TRUE(prehashed_ok.ok()) << prehashed_ok.error();

    const auto legacy = parse_minisign_signature(file_base64("legacy.minisig"));
    ASSERT_TRUE(legacy.ok()) << legacy.error();
    EXPECT_EQ(legacy->algorithm, MinisignAlgorithm::Legacy);
    const auto legacy_ok = verify_minisign(*key, *legacy, bytes_of(data()));
    EXPECT_TRUE(legacy_ok.ok()) << legacy_ok.error();

    // The text forms as the channel receives them, with CRLF line ends too.
    const auto from_text = verify_minisign(file_base64("release.pub"),
                                           file_base64("legacy.minisig"), bytes_of(data()));
    EXPECT_TRUE(from_text.ok()) << from_text.error();
    // The carriage returns must not count as part of a line: the trusted comment is signed, and
    // one more character in it would break its signature.
    std::string crlf;
    for (const auto& line : split_lines(read_file(dir_ / "prehashed.minisig"))) {
        crlf += line + "\r\n";
    }
    const auto crlf_ok =
        verify_minisign(file_base64("release.pub"), to_base64(crlf), bytes_of(data()));
    EXPECT_TRUE(crlf_ok.ok()) << crlf_ok.error();
}

TEST_F(MinisignTest, ModifiedDataFails) {
    // Two kinds of damage: one bit flipped in the middle at the same length, and the last byte
    // missing. Both must fail for both algorithms.
    std::string changed = data();
    changed[changed.size() / 2] ^= 0x01;
    const std::string truncated = data().substr(0, data().size() - 1);
    for (const char* signature : {"prehashed.minisig", "legacy.minisig"}) {
        for (const std::string& bytes : {changed, truncated}) {
            SCOPED_TRACE(signature);
            const auto result = verify_minisign(file_base64("release.pub"), file_base64(signature),
                                                bytes_of(bytes));
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), "signature verification failed");
        }
    }
}

// The mismatch is tried both ways: a foreign signature against the release key, and a release
// signature against the foreign key.
TEST_F(MinisignTest, AnotherKeyFails) {
    const auto with_other_key =
        verify_minisign(file_base64("release.pub"), file_base64("other.minisig"), bytes_of(data()));
    ASSERT_FALSE(with_other_key.ok());
    EXPECT_EQ(with_other_key.error(),
              "The signature was created with a different key than the one provided.");

    const auto against_other_key = verify_minisign(
        file_base64("other.pub"), file_base64("prehashed.minisig"), bytes_of(data()));
    ASSERT_FALSE(against_other_key.ok());
    EXPECT_EQ(against_other_key.error(),
              "The signature was created with a different key than the one provided.");

    // Another key that claims the right id still fails on the signature itself.
    auto key = parse_minisign_public_key(file_base64("other.pub"));
    const auto release_key = parse_minisign_public_key(file_base64("release.pub"));
    ASSERT_TRUE(key.ok() && release_key.ok());
    // With the ids made equal, the id comparison passes and only the cryptographic check is left
    // to refuse the key.
    key->key_id = release_key->key_id;
    const auto forged = verify_minisign(
        *key, *parse_minisign_signature(file_base64("prehashed.minisig")), bytes_of(data()));
    ASSERT_FALSE(forged.ok());
    EXPECT_EQ(forged.error(), "signature verification failed");
}

// Changes one line of the signature file and verifies the result.
Result<void> verify_with_line(const std::string& signature_file, std::size_t index,
                              const std::string& line, const std::string& pub,
                              const std::string& data) {
    auto lines = split_lines(signature_file);
    // An index past the last line throws instead of writing outside the vector.
    lines.at(index) = line;
    return verify_minisign(pub, to_base64(join_lines(lines)), bytes_of(data));
}

// The index counts decoded bytes, not Base64 characters. Decoding first keeps the result
// well-formed and of the same length, so the change reaches the check meant for it.
std::string flip_byte(const std::string& base64_line, std::size_t index) {
    std::string raw = from_base64(base64_line);
    raw.at(index) = static_cast<char>(raw.at(index) ^ 0x80);
    return to_base64(raw);
}

// Each case changes one line and expects the error of the check that should catch it, from the
// file's layout down to the signatures.
TEST_F(MinisignTest, TamperedSignatureFileFails) {
    struct Case {
        std::string name;
        std::size_t line;
        std::function<std::string(const std::string&)> edit;
        std::string error;
    };
    // Lines count from 0: untrusted comment, signature, trusted comment, global signature. The
    // signature line decodes to 74 bytes: 2 for the algorithm, 8 for the key id and 64 for the
    // signature. So byte 3 lies in the key id, while 40 and 73 lie in the signature, 73 being its
    // last byte. Cutting the line to 73 bytes makes it one too short.
    const std::vector<Case> cases = {
        {"trusted comment changed", 2,
         [](const std::string&) { return std::string("trusted comment: Travalto 9.9.9"); },
         "the trusted comment signature is invalid"},
        {"trusted comment emptied", 2,
         [](const std::string&) { return std::string("trusted comment: "); },
         "the trusted comment signature is invalid"},
        {"signature byte flipped", 1, [](const std::string& l) { return flip_byte(l, 40); },
         "signature verification failed"},
        {"last signature byte flipped", 1, [](const std::string& l) { return flip_byte(l, 73); },
         "signature verification failed"},
        {"global signature byte flipped", 3, [](const std::string& l) { return flip_byte(l, 5); },
         "the trusted comment signature is invalid"},
        {"key id byte flipped", 1, [](const std::string& l) { return flip_byte(l, 3); },
         "The signature was created with a different key than the one provided."},
        {"unknown algorithm", 1,
         [](const std::string& l) {
             std::string raw = from_base64(l);
             // The algorithm is the first two bytes; changing one is enough to make it unknown
             // while the length stays right.
             raw[1] = 'X';
             return to_base64(raw);
         },
         "unsupported signature algorithm"},
        {"signature line truncated", 1,
         [](const std::string& l) { return to_base64(from_base64(l).substr(0, 73)); },
         "invalid signature encoding"},
        {"signature line not Base64", 1, [](const std::string&) { return std::string("RUQ*!"); },
         "invalid signature encoding"},
        {"trusted comment prefix missing", 2,
         [](const std::string&) { return std::string("comment: Travalto 0.1.23 prehashed"); },
         "invalid signature encoding"},
        {"untrusted comment prefix missing", 0,
         [](const std::string&) { return std::string("signature from minisign"); },
         "invalid signature encoding"},
    };
    const std::string signature_file = read_file(dir_ / "prehashed.minisig");
    const auto lines = split_lines(signature_file);
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The edit gets the original line and verify_with_line splits the file anew, so no case
        // sees the change of another.
        const auto result = verify_with_line(signature_file, c.line, c.edit(lines[c.line]),
                                             file_base64("release.pub"), data());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.error);
    }
}

TEST_F(MinisignTest, GarbageEncodingsFail) {
    const std::string pub = file_base64("release.pub");
    const std::string sig = file_base64("prehashed.minisig");
    const auto pub_lines = split_lines(read_file(dir_ / "release.pub"));
    // Cutting 3 characters breaks the outer Base64. Cutting the first 4 leaves it valid but
    // removes 3 bytes from the start of the comment line. The last two entries decode well but
    // hold too few lines, one of them being a real public key file.
    const std::vector<std::string> bad_signatures = {
        "",
        "not base64 at all!",
        sig.substr(0, sig.size() - 3),
        sig + "!",
        sig.substr(4),
        to_base64("untrusted comment: x\n"),
        to_base64(read_file(dir_ / "release.pub")),
    };
    for (const auto& text : bad_signatures) {
        SCOPED_TRACE(text);
        const auto result = verify_minisign(pub, text, bytes_of(data()));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "invalid signature encoding");
    }
    // A key file needs both its comment line and its key line. Forty characters of the key line
    // decode to only 30 bytes, and flipping byte 1 spoils the algorithm mark. The last entry is a
    // well-formed file of the wrong kind, a signature.
    const std::vector<std::string> bad_keys = {
        "",
        "%%%",
        pub.substr(1),
        to_base64(pub_lines[0] + "\n"),
        to_base64(pub_lines[1] + "\n"),
        to_base64(pub_lines[0] + "\n" + pub_lines[1].substr(0, 40) + "\n"),
        to_base64(pub_lines[0] + "\n" + flip_byte(pub_lines[1], 1) + "\n"),
        sig,
    };
    for (const auto& text : bad_keys) {
        SCOPED_TRACE(text);
        // The signature is valid here, so the error can come only from the key.
        const auto result = verify_minisign(text, sig, bytes_of(data()));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "invalid public key encoding");
    }
}

} // namespace
} // namespace travalto
