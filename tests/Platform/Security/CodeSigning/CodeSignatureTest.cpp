// Signatures made by the build's own signing script, checked against a trust
// anchor: what passes, and every way of failing.
#include "Platform/Security/CodeSigning/CodeSignature.h"
#include "tests/support/files/TestFiles.h"
#include "tests/support/files/TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class CodeSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        executable = (folder / "program").string();
        std::ofstream(executable, std::ios::binary) << std::string("\x7f"
                                                                   "ELF pretend program\0\1\2",
                                                                   24);
        anchor = readFile(KAVRIN_SIGNING_CERTIFICATE);
    }

    // Signs the program as the build does; the signature's bytes.
    std::string sign(const std::string& identifier, const std::string& key = KAVRIN_SIGNING_KEY,
                     const std::string& certificate = KAVRIN_SIGNING_CERTIFICATE) {
        EXPECT_TRUE(run(std::string(KAVRIN_CMAKE) + " -DEXECUTABLE=" + executable +
                        " -DIDENTIFIER=" + identifier + " -DKEY=" + key +
                        " -DCERTIFICATE=" + certificate + " -DOPENSSL=" + KAVRIN_OPENSSL + " -P " +
                        KAVRIN_SIGN_SCRIPT));
        return readFile(executable + ".sig");
    }

    // A key and self-signed certificate of our own, with extra extensions.
    void makePair(const std::string& name, const std::string& extensions) {
        ASSERT_TRUE(run(std::string(KAVRIN_OPENSSL) +
                        " req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
                        " -days 2 -subj '/CN=Kavrin Development Signing' -keyout " +
                        directory + "/" + name + ".key -out " + directory + "/" + name + ".pem " +
                        extensions));
    }

    const TestFolder folder;
    const std::string directory = folder.path().string();
    std::string executable;
    std::string anchor;
};

TEST_F(CodeSignatureTest, ValidSignatureYieldsIdentifierAndCommonName) {
    const std::string signature = sign("org.kavrin.Kavrin");
    CodeSignature result;
    std::string error;
    ASSERT_TRUE(CodeSignature::verify(signature, readFile(executable), anchor, result, error))
        << error;
    EXPECT_EQ(result.identifier(), "org.kavrin.Kavrin");
    EXPECT_EQ(result.leafCommonName(), "Kavrin Development Signing");
}

TEST_F(CodeSignatureTest, SignaturesThatMustNotPassAreRefusedWithTheirReason) {
    const std::string program = readFile(executable);
    const std::string genuine = sign("org.kavrin.Kavrin");

    makePair("foreign", "-addext extendedKeyUsage=codeSigning");
    const std::string foreign =
        sign("org.kavrin.Kavrin", directory + "/foreign.key", directory + "/foreign.pem");
    makePair("server", "-addext extendedKeyUsage=serverAuth");
    const std::string serverSigned =
        sign("org.kavrin.Kavrin", directory + "/server.key", directory + "/server.pem");
    const std::string serverAnchor = readFile(directory + "/server.pem");

    const std::string notADirectory = directory + "/note";
    std::ofstream(notADirectory) << "identifier org.kavrin.Kavrin\n";
    ASSERT_TRUE(run(std::string(KAVRIN_OPENSSL) + " cms -sign -binary -nodetach -outform DER -in " +
                    notADirectory + " -signer " + KAVRIN_SIGNING_CERTIFICATE + " -inkey " +
                    KAVRIN_SIGNING_KEY + " -out " + notADirectory + ".sig"));
    const std::string undirected = readFile(notADirectory + ".sig");

    std::string altered = genuine;
    altered[altered.size() / 2] ^= 0x01;

    const struct {
        const char* name;
        std::string signature;
        std::string program;
        std::string anchor;
        const char* reason;
    } cases[] = {
        {"program changed after signing", genuine, program + "x", anchor, "does not match"},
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
        EXPECT_TRUE(result.identifier().empty());
    }
}

} // namespace
