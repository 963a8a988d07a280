/*
 * Pins the file name a download is saved under, in two steps that share no state. A suggested name
 * is first cut down to one harmless file name, then numbered if a file of that name is present.
 */
#include "shell/download_name.h"

#include <QSet>
#include <gtest/gtest.h>

namespace travalto {
namespace {

struct NameCase {
    const char* suggested;
    const char* saved;
};

class SafeDownloadName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeDownloadName, KeepsOnlyASafeName) {
    EXPECT_EQ(safe_download_name(QString::fromUtf8(GetParam().suggested)).toStdString(),
              GetParam().saved);
}

// Only the part after the last slash or backslash stays, without leading dots. Each forbidden or
// control character becomes one underscore. A device name gets an underscore in front even with an
// extension, but console merely starts like one. When nothing is left, a fixed name steps in.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeDownloadName,
    ::testing::Values(NameCase{"Devis n°7 — Zoé.pdf", "Devis n°7 — Zoé.pdf"},
                      NameCase{"../../.bashrc", "bashrc"},
                      NameCase{"..\\..\\Windows\\win.ini", "win.ini"},
                      NameCase{"C:facture.pdf", "C_facture.pdf"},
                      NameCase{"a<b>c\"d|e?f*.pdf", "a_b_c_d_e_f_.pdf"},
                      NameCase{"ligne\nnouvelle\x01.pdf", "ligne_nouvelle_.pdf"},
                      NameCase{"rapport.pdf. . ", "rapport.pdf"}, NameCase{"CON", "_CON"},
                      NameCase{"nul.txt", "_nul.txt"}, NameCase{"com1.pdf", "_com1.pdf"},
                      NameCase{"console.pdf", "console.pdf"}, NameCase{"", "téléchargement"},
                      NameCase{"../", "téléchargement"}, NameCase{"...", "téléchargement"}));

TEST(FreeDownloadName, NumbersTheNameRatherThanTakeOneInUse) {
    // The first numbered name is in use too, so the count must go on to 2.
    const QSet<QString> present{QStringLiteral("devis.pdf"), QStringLiteral("devis (1).pdf"),
                                QStringLiteral("notes")};
    const auto taken = [&](const QString& name) { return present.contains(name); };
    EXPECT_EQ(free_download_name(QStringLiteral("facture.pdf"), taken), "facture.pdf");
    EXPECT_EQ(free_download_name(QStringLiteral("devis.pdf"), taken), "devis (2).pdf");
    EXPECT_EQ(free_download_name(QStringLiteral("notes"), taken), "notes (1)");
}

} // namespace
} // namespace travalto
