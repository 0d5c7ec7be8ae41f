// Telling a trade-repository message from any other XML file by its root element.
#include "documents/lookups/Rpz2Messages.h"

#include "DocumentsTestSupport.h"

#include <QFile>

namespace {

// Writes the candidate files to disk, because the functions under test take paths and read the
// contents themselves.
class Rpz2Recognition : public SharedDocumentsTest
{
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and its buffer written out, when it goes out of scope on return.
        return path;
    }
};

// The text is plain ASCII, so its bytes agree with the declared windows-1251 encoding.
const QByteArray kRepository = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                               "<nonpublicExecutionReport xmlns=\"http://www.fpml.org/FpML-5/recordkeeping\" "
                               "fpmlVersion=\"5-4\"><header/></nonpublicExecutionReport>";

// The package needs exactly one repository XML. One PDF and other files may come with it in any
// order, but a second repository XML or a second PDF rules it out. Unreadable, empty and missing
// files, and an empty list, give false rather than an error.
TEST_F(Rpz2Recognition, OnlyOneRepositoryXmlWithAtMostOnePdfMakesARepositoryPackage)
{
    // The upper-case extension is deliberate: it must be accepted as XML, just as scan2.PDF must
    // count as a second PDF.
    const QString message = Write(QStringLiteral("m.XML"), kRepository);
    const QString second = Write(QStringLiteral("second.xml"), kRepository);
    const QString order = Write(QStringLiteral("order.xml"), "<ORDER10 version=\"5\"/>");
    const QString prefixed = Write(QStringLiteral("prefixed.xml"),
                                   "<f:nonpublicExecutionReport xmlns:f=\"http://www.fpml.org/FpML-5/recordkeeping\"/>");
    const QString broken = Write(QStringLiteral("broken.xml"), "not xml at all");
    const QString empty = Write(QStringLiteral("empty.xml"), "");
    const QString scan = Write(QStringLiteral("scan.pdf"), "%PDF");
    const QString scan2 = Write(QStringLiteral("scan2.PDF"), "%PDF");
    const QString other = Write(QStringLiteral("readme.txt"), "text");

    const struct
    {
        QStringList files;
        bool repository;
    } cases[] = {
        {{message}, true},
        {{message, scan, other}, true},
        {{scan, message}, true},
        {{message, scan, scan2}, false},
        {{message, second}, false},
        {{order}, false},
        // The root's name is compared as written, prefix and all.
        {{prefixed}, false},
        {{broken}, false},
        {{empty}, false},
        {{m_dir.file(QStringLiteral("missing.xml"))}, false},
        {{scan, other}, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRpz2DocFiles(c.files), c.repository) << c.files.join(QLatin1Char(' ')).toStdString();
    // The check of a single file, without the rules about the rest of the package.
    EXPECT_TRUE(IsRpz2DocFile(message));
    EXPECT_FALSE(IsRpz2DocFile(order));
}

} // namespace
