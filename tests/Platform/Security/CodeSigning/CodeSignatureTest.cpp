// Signatures made by the build's own signing script, checked against a trust
// anchor: what passes (stripped or not), and every way of failing.
#include "Platform/Security/CodeSigning/CodeSignature.h"
#include "tests/support/files/LoadedParts.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// True only if the shell could be run and the command ended with status 0; its output is thrown
// away.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class CodeSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This test program: built with debug information, as the application is.
        executable = (folder / "program").string();
        // Copying through /proc/self/exe gives every test its own program file to sign, with the
        // signature written beside it.
        std::filesystem::copy_file("/proc/self/exe", executable);
        // The same certificate that sign() uses by default, so a signature made without further
        // arguments leads back to this anchor.
        anchor = readFile(KAVRIN_SIGNING_CERTIFICATE);
    }

    // Signs the program as the build does; the signature's bytes.
    std::string sign(const std::string& identifier, const std::string& key = KAVRIN_SIGNING_KEY,
                     const std::string& certificate = KAVRIN_SIGNING_CERTIFICATE) {
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // a string; a failed signing is recorded and the test goes on.
        EXPECT_TRUE(run(std::string(KAVRIN_CMAKE) + " -DEXECUTABLE=" + executable +
                        " -DIDENTIFIER=" + identifier + " -DKEY=" + key +
                        " -DCERTIFICATE=" + certificate + " -DOPENSSL=" + KAVRIN_OPENSSL +
                        " -DDIGEST_TOOL=" + KAVRIN_DIGEST_TOOL + " -P " + KAVRIN_SIGN_SCRIPT));
        // Every call reads the same .sig path, which is why callers hold on to the bytes: a later
        // signing with another key must not replace a signature they still need.
        return readFile(executable + ".sig");
    }

    // A key and self-signed certificate of our own, with extra extensions.
    void makePair(const std::string& name, const std::string& extensions) {
        // The common name is the one the build's certificate carries, so a refusal of such a pair
        // cannot be put down to its name. A failed ASSERT leaves only this helper, not the test
        // that called it.
        ASSERT_TRUE(run(std::string(KAVRIN_OPENSSL) +
                        " req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
                        " -days 2 -subj '/CN=Kavrin Development Signing' -keyout " +
                        directory + "/" + name + ".key -out " + directory + "/" + name + ".pem " +
                        extensions));
    }

    // Has to stay ahead of directory, which is initialized from it; members are initialized in the
    // order of their declaration.
    const TestFolder folder;
    const std::string directory = folder.path().string();
    std::string executable;
    std::string anchor;
};

TEST_F(CodeSignatureTest, ValidSignatureYieldsIdentifierAndCommonName) {
    const std::string signature = sign("org.kavrin.Kavrin");
    CodeSignature result;
    std::string error;
    // verify is told neither name: the identifier comes out of the signed content and the common
    // name out of the signer's certificate.
    ASSERT_TRUE(CodeSignature::verify(signature, readFile(executable), anchor, result, error))
        << error;
    EXPECT_EQ(result.identifier(), "org.kavrin.Kavrin");
    EXPECT_EQ(result.leafCommonName(), "Kavrin Development Signing");
}

// What strip, objcopy and a Debian package build do to an executable after
// it was signed: debug information, symbols and section table go.
TEST_F(CodeSignatureTest, StrippingAfterSigningKeepsTheSignatureValid) {
    const std::string signature = sign("org.kavrin.Kavrin");
    const std::string original = readFile(executable);
    // The commands write here and leave the signed program alone, so each starts from the same
    // unstripped file.
    const std::string stripped = directory + "/stripped";
    const std::string strip = std::string("strip -o ") + stripped + " " + executable;
    const std::string commands[] = {
        strip,
        "objcopy --strip-debug " + executable + " " + stripped,
        "strip --strip-unneeded -o " + stripped + " " + executable,
        // dh_strip's, then its link to the separate debug file
        "strip --remove-section=.comment --remove-section=.note -o " + stripped + " " + executable,
        strip + " && objcopy --only-keep-debug " + executable + " " + directory + "/debug" +
            " && objcopy --add-gnu-debuglink=" + directory + "/debug " + stripped,
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(run(command));
        const std::string program = readFile(stripped);
        // Shows that the command really removed something; a plain copy would verify as well and
        // prove nothing. It relies on this program being built with debug information that makes
        // up more than half of its size.
        EXPECT_LT(program.size(), original.size() / 2);
        CodeSignature result;
        std::string error;
        EXPECT_TRUE(CodeSignature::verify(signature, program, anchor, result, error)) << error;
        EXPECT_EQ(result.identifier(), "org.kavrin.Kavrin");
        // The next round must verify what its own command wrote, not what this one left.
        std::filesystem::remove(stripped);
    }
}

// One byte changed in anything the kernel or the dynamic loader uses.
TEST_F(CodeSignatureTest, AChangedByteOfWhatIsLoadedFailsTheSignature) {
    const std::string signature = sign("org.kavrin.Kavrin");
    const std::string original = readFile(executable);
    const struct {
        const char* name;
        // value() throws if the program lacks the part, which fails the test instead of changing
        // some unrelated byte.
        std::size_t offset;
    } cases[] = {
        {"code", offsetOf(original, LoadedPart::Code).value()},
        {"writable data", offsetOf(original, LoadedPart::WritableData).value()},
        {"stack made executable", offsetOf(original, LoadedPart::StackFlags).value()},
        {"interpreter", offsetOf(original, LoadedPart::Interpreter).value()},
        {"dynamic section", offsetOf(original, LoadedPart::DynamicSection).value()},
        {"entry point", offsetof(Elf64_Ehdr, e_entry)},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::string program = original;
        // Flipping a bit changes the byte whatever it held. In the stack's flags the lowest bit is
        // PF_X, so read and write, 6, becomes 7.
        program.at(entry.offset) ^= 0x01;
        CodeSignature result;
        std::string error;
        EXPECT_FALSE(CodeSignature::verify(signature, program, anchor, result, error));
        // The reason is checked too, since a refusal for a malformed file would not show that the
        // digest covers this byte.
        EXPECT_NE(error.find("does not match its signature"), std::string::npos) << error;
    }
}

TEST_F(CodeSignatureTest, SignaturesThatMustNotPassAreRefusedWithTheirReason) {
    const std::string program = readFile(executable);
    const std::string genuine = sign("org.kavrin.Kavrin");
    std::string changed = program;
    changed.at(offsetOf(program, LoadedPart::Code).value()) ^= 0x01;

    // This certificate is allowed to sign code, so the only thing wrong with it is that the anchor
    // does not vouch for it.
    makePair("foreign", "-addext extendedKeyUsage=codeSigning");
    const std::string foreign =
        sign("org.kavrin.Kavrin", directory + "/foreign.key", directory + "/foreign.pem");
    makePair("server", "-addext extendedKeyUsage=serverAuth");
    const std::string serverSigned =
        sign("org.kavrin.Kavrin", directory + "/server.key", directory + "/server.pem");
    // The server certificate serves as its own anchor, so trust is settled and only its key usage
    // remains to be refused.
    const std::string serverAnchor = readFile(directory + "/server.pem");

    const std::string notADirectory = directory + "/note";
    // The temporary stream is destroyed at the end of the statement, which writes the text out
    // before openssl reads the file.
    std::ofstream(notADirectory) << "identifier org.kavrin.Kavrin\n";
    // Signed with the build's own key and certificate and with the content embedded, so signature
    // and trust both hold and the refusal must come from the content.
    ASSERT_TRUE(run(std::string(KAVRIN_OPENSSL) + " cms -sign -binary -nodetach -outform DER -in " +
                    notADirectory + " -signer " + KAVRIN_SIGNING_CERTIFICATE + " -inkey " +
                    KAVRIN_SIGNING_KEY + " -out " + notADirectory + ".sig"));
    const std::string undirected = readFile(notADirectory + ".sig");

    std::string altered = genuine;
    altered[altered.size() / 2] ^= 0x01;

    // Each row carries its own signature, program and anchor, so that it can spoil one of them and
    // keep the others valid.
    const struct {
        const char* name;
        std::string signature;
        std::string program;
        std::string anchor;
        const char* reason;
    } cases[] = {
        {"program changed after signing", genuine, changed, anchor, "does not match"},
        {"program is no executable", genuine, "#!/bin/sh\n", anchor, "not a 64-bit"},
        {"signature bytes altered", altered, program, anchor, ""},
        {"not a signature", "plain text", program, anchor, "unreadable signature"},
        {"certificate outside the trust anchor", foreign, program, anchor, "not trusted"},
        {"certificate not for code signing", serverSigned, program, serverAnchor,
         "not for code signing"},
        {"signed content is no code directory", undirected, program, anchor,
         "malformed code directory"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        CodeSignature result;
        std::string error;
        EXPECT_FALSE(
            CodeSignature::verify(entry.signature, entry.program, entry.anchor, result, error));
        EXPECT_NE(error.find(entry.reason), std::string::npos) << error;
        // Even where the signature is genuine and only the program differs, the signed identifier
        // must not reach the caller.
        EXPECT_TRUE(result.identifier().empty());
    }
}

} // namespace
