/*
 * Parses templates from XML and checks what they hold and how they fail. One inline template shows
 * the page size, the font mapping, alignment, borders, lines, and how bracketed expressions split
 * a text into literal and expression parts. A table of broken templates shows that each error
 * starts with the file name, the line and the cause. load puts only the file's name in its
 * messages. Image paths resolve only inside the template's own folder.
 */
#include "ReportTestSupport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

TEST(ReportTemplate, ReadsBandsObjectsAndExpressions)
{
    // reportFromBands wraps the given bands and page element into a whole template.
    const ReportTemplate t = reportFromBands(QStringLiteral(R"(
<band kind="pageFooter" height="8">
  <text x="0" y="1" w="190" h="5" font="Tahoma" size="8" bold="1" align="right" valign="center"
        borders="left,bottom" border-width="0.5">Halaman [Page#] dari [TotalPages#]</text>
  <line x1="0" y1="0" x2="190" y2="0" width="0.3"/>
</band>
<band kind="masterData" dataset="frxDsReport1" height="6">
  <text x="0" y="0" w="40" h="6" format="money" wrap="1" stretch="1">Rp. [SUM(frxDsReport1."jumlah")] / [COUNT(frxDsReport1)] [frxDsReport1."kode"] [tahun]</text>
</band>)"),
                                             QStringLiteral(R"(<page size="F4" orientation="landscape"/>)"));
    // Landscape swaps the F4 sides, giving 330 by 215 mm.
    EXPECT_EQ(t.page().size, QSizeF(330, 215));
    ASSERT_EQ(t.bands().size(), 2u);
    const ReportObject& footer = t.bands()[0].objects.at(0);
    // Tahoma is not kept; the font family becomes DejaVu Sans.
    EXPECT_EQ(footer.font.family, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(footer.font.bold);
    EXPECT_EQ(footer.align, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(footer.borders, BorderLeft | BorderBottom);
    // Using [TotalPages#] in a text sets hasTotalPages on that object.
    EXPECT_TRUE(footer.hasTotalPages);
    // A line's rect runs from (x1, y1) to (x2, y2), so a horizontal line has zero height.
    EXPECT_EQ(t.bands()[0].objects.at(1).rect, QRectF(QPointF(0, 0), QPointF(190, 0)));

    using K = ReportExpression::Kind;
    // Splitting at the brackets gives eight parts: "Rp. ", SUM, " / ", COUNT, a space, the column,
    // a space, and tahun. A literal sits between each pair of expressions.
    const auto& parts = t.bands()[1].objects.at(0).parts;
    std::vector<K> kinds;
    for (const ReportExpression& e : parts)
        kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::Literal, K::Sum, K::Literal, K::Count, K::Literal, K::Column, K::Literal,
                                     K::Variable}));
    // The SUM part keeps its data set and the column name without quotes; a variable part keeps
    // its name in text.
    EXPECT_EQ(parts[1].dataSet, QStringLiteral("frxDsReport1"));
    EXPECT_EQ(parts[1].column, QStringLiteral("jumlah"));
    EXPECT_EQ(parts[7].text, QStringLiteral("tahun"));
}

// Each broken template names the file, the line and the cause.
TEST(ReportTemplate, BrokenTemplatesNameFileLineAndCause)
{
    struct Case
    {
        const char* xml;
        const char* message;
    };
    const Case cases[] = {
        {"<report>\n<band kind=\"foo\" height=\"5\"/>\n</report>", "t.fr3, line 2: unknown band kind \"foo\""},
        {"<report>\n\n<band kind=\"summary\" height=\"5\">\n<text w=\"1\" h=\"1\">x</text>\n</report>",
         "t.fr3, line 5: "},
        {"<report>\n<band kind=\"masterData\" dataset=\"frxDsReport9\" height=\"5\"/>\n</report>",
         "t.fr3, line 2: unknown data set \"frxDsReport9\""},
        {"<report>\n<band kind=\"summary\" height=\"5\">\n<text w=\"1\" h=\"1\">[SUM(frxDsReportX.\"a\")]</text>"
         "\n</band>\n</report>",
         "t.fr3, line 3: unknown data set \"frxDsReportX\""},
        {"<report>\n<band kind=\"summary\" height=\"5x\"/>\n</report>",
         "t.fr3, line 2: bad number \"5x\" in attribute \"height\""},
        {"<report>\n<band kind=\"summary\" height=\"5\">\n\n<text w=\"1\" h=\"1\">a [1 + 2] "
         "b</text>\n</band>\n</report>",
         "t.fr3, line 4: expression \"[1 + 2]\" does not parse"},
        {"<report>\n<band kind=\"summary\" height=\"5\">\n<text w=\"1\" h=\"1\">a [tahun b</text>\n</band>\n</report>",
         "t.fr3, line 3: \"[\" without \"]\""},
        {"<report>\n<band kind=\"groupFooter\" dataset=\"frxDsReport2\" height=\"5\"/>\n</report>",
         "t.fr3, line 2: data set \"frxDsReport2\" has no masterData band"},
        {"<report>\n<band kind=\"groupHeader\" dataset=\"frxDsReport1\" height=\"5\"/>\n</report>",
         "t.fr3, line 2: band \"groupHeader\" needs a condition"},
        {"<report>\n<page size=\"B7\"/>\n</report>", "t.fr3, line 2: unknown page size \"B7\""},
        {"<laporan/>", "t.fr3, line 1: the root element must be <report>"},
    };
    for (const Case& c : cases) {
        const QString message =
            templateError([&] { ReportTemplate::parse(QByteArray(c.xml), QStringLiteral("t.fr3")); });
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << c.xml << "\n gave: " << message.toStdString();
    }
}

TEST(ReportTemplate, LoadNamesTheFileInMessages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rka-unit-2023.fr3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<report>\n<page size=\"A4\"/>\n<band kind=\"masterData\" dataset=\"frxDsReport1\" height=\"6\"/>\n"
               "<band kind=\"foo\" height=\"5\"/>\n</report>\n");
    file.close();
    // Only the file's name, not its folder, comes before the line number.
    EXPECT_EQ(templateError([&] { ReportTemplate::load(path); }),
              QStringLiteral("rka-unit-2023.fr3, line 4: unknown band kind \"foo\""));
    // A file that does not exist is reported as "cannot be read", prefixed with its name.
    EXPECT_TRUE(templateError([&] {
                    ReportTemplate::load(dir.filePath(QStringLiteral("none.fr3")));
                }).startsWith(QStringLiteral("none.fr3: cannot be read")));
}

// Templates come from the server: an image may only come from the template's own folder.
TEST(ReportTemplate, ImagesStayInsideTheTemplatesFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("report/img"));
    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("report/img/logo.png"))));
    ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("outside.png"))));
    const QString folder = dir.filePath(QStringLiteral("report"));
    auto withImage = [&](const QString& file) {
        const QString xml = QStringLiteral("<report>\n<band kind=\"reportTitle\" height=\"20\">\n"
                                           "<image x=\"0\" y=\"0\" w=\"20\" h=\"15\" file=\"%1\"/>\n</band>\n</report>")
                                .arg(file);
        // The third argument is the folder images are resolved against; here it is report/, which
        // holds img/logo.png and not outside.png.
        return ReportTemplate::parse(xml.toUtf8(), QStringLiteral("t.fr3"), folder);
    };

    // An image inside the folder loads as the saved 4 by 3 picture.
    EXPECT_EQ(withImage(QStringLiteral("img/logo.png")).bands()[0].objects[0].image.size(), QSize(4, 3));
    for (const QString& bad : {QStringLiteral("../outside.png"), QStringLiteral("img/../../outside.png"),
                               dir.filePath(QStringLiteral("outside.png")), QStringLiteral("..\\outside.png")}) {
        EXPECT_EQ(templateError([&] { withImage(bad); }),
                  QStringLiteral("t.fr3, line 3: image path \"%1\" leaves the template's folder").arg(bad));
    }
    // A path that stays inside the folder but names no file is a read error, not a folder error.
    EXPECT_EQ(templateError([&] { withImage(QStringLiteral("img/none.png")); }),
              QStringLiteral("t.fr3, line 3: cannot read image \"img/none.png\""));
}
