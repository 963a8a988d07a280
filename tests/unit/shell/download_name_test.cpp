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
    const QSet<QString> present{QStringLiteral("devis.pdf"), QStringLiteral("devis (1).pdf"),
                                QStringLiteral("notes")};
    const auto taken = [&](const QString& name) { return present.contains(name); };
    EXPECT_EQ(free_download_name(QStringLiteral("facture.pdf"), taken), "facture.pdf");
    EXPECT_EQ(free_download_name(QStringLiteral("devis.pdf"), taken), "devis (2).pdf");
    EXPECT_EQ(free_download_name(QStringLiteral("notes"), taken), "notes (1)");
    EXPECT_EQ(free_download_name(QStringLiteral("devis.pdf"), taken, QStringLiteral(".part")),
              "devis.pdf.part");
}

struct LongNameCase {
    const char* what;
    QString name;
    QString tail;
    QSet<QString> present;
    QString expected;
};

// Every name, with its number and its tail, within 255 UTF-16 units and 255 bytes of UTF-8.
TEST(FreeDownloadName, ShortensALongNameKeepingItsNumberExtensionAndTail) {
    const QString a = QStringLiteral("a");
    const QString e_acute = QStringLiteral("é");
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units, four bytes
    const QString part = QStringLiteral(".part");
    const QString at_limit = a.repeated(251) + QStringLiteral(".pdf");
    const std::vector<LongNameCase> cases{
        {"300 ASCII characters",
         a.repeated(300) + QStringLiteral(".pdf"),
         {},
         {},
         a.repeated(251) + QStringLiteral(".pdf")},
        {"300 ASCII characters, partial",
         a.repeated(300) + QStringLiteral(".pdf"),
         part,
         {},
         a.repeated(246) + QStringLiteral(".pdf.part")},
        {"200 two-byte characters",
         e_acute.repeated(200) + QStringLiteral(".pdf"),
         part,
         {},
         e_acute.repeated(123) + QStringLiteral(".pdf.part")},
        {"characters outside the BMP, never half a pair",
         face.repeated(100) + QStringLiteral(".pdf"),
         {},
         {},
         face.repeated(62) + QStringLiteral(".pdf")},
        {"a long extension that leaves room",
         a.repeated(300) + QLatin1Char('.') + a.repeated(100),
         {},
         {},
         a.repeated(154) + QLatin1Char('.') + a.repeated(100)},
        {"an extension too long to keep",
         QStringLiteral("rapport.") + a.repeated(300),
         part,
         {QStringLiteral("rapport.") + a.repeated(242) + part},
         QStringLiteral("rapport.") + a.repeated(238) + QStringLiteral(" (1)") + part},
        {"numbering at the limit",
         at_limit,
         {},
         {at_limit},
         a.repeated(247) + QStringLiteral(" (1).pdf")},
        {"more digits, a shorter base",
         at_limit,
         {},
         [&] {
             QSet<QString> present{at_limit};
             for (int number = 1; number <= 9; ++number) {
                 present.insert(a.repeated(247) + QStringLiteral(" (%1).pdf").arg(number));
             }
             return present;
         }(),
         a.repeated(246) + QStringLiteral(" (10).pdf")},
        {"a cut base loses the space it ends with",
         a.repeated(250) + QStringLiteral(" ") + a.repeated(10) + QStringLiteral(".pdf"),
         {},
         {},
         a.repeated(250) + QStringLiteral(".pdf")},
    };
    for (const LongNameCase& one : cases) {
        SCOPED_TRACE(one.what);
        const QString name = free_download_name(
            one.name, [&](const QString& candidate) { return one.present.contains(candidate); },
            one.tail);
        EXPECT_EQ(name, one.expected);
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_LE(name.size(), 255);
    }
}

} // namespace
} // namespace travalto
