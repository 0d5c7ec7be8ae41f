/*
 * Drives the streaming XML reader with whole files and its event handler with hand-made calls. The
 * recording subclass takes Text at each hook, so the lists show which fragment each hook found,
 * while the plain reader gathers the whole document in Text. Inputs that must fail are judged by
 * the exception message, where a hook's own text stands before the parser's.
 */
#include "TempDir.h"
#include "XmlTestSupport.h"

#include "core/Exceptions.h"
#include "xml/SAXReader.h"

#include <gtest/gtest.h>

namespace {

// Records every hook call with the text it found, and takes the text.
class TRecordingReader : public TSAXCommonReader
{
public:
    // The entry is stored and Text cleared before the throw, so a failing call still counts in
    // calls. The three-argument arg() fills its places in one pass, so a percent sign inside Text
    // is not taken for a place marker.
    void ProcessNode(const QString& name, bool isEnd) override
    {
        calls << QStringLiteral("%1%2:%3").arg(isEnd ? QStringLiteral("/") : QString(), name, Text);
        Text.clear();
        if (!failAt.isEmpty() && failAt == (isEnd ? QStringLiteral("/") : QString()) + name)
            throw Exception(QStringLiteral("обработчик отказал"));
    }
    QStringList calls;
    // Spelled like an entry of calls without its text: "/P" fails at the end of P, "P" at its
    // start; empty lets everything pass.
    QString failAt;
};

TEST(SAXReader, HookTakesEachFragmentOncePerParent)
{
    TempDir dir;
    TRecordingReader reader;
    // The attribute of R and the blanks between elements leave no trace in Text. Byte C6 is Ж in
    // Windows-1251, so the second P also shows that the declared encoding is applied.
    reader.Parse(dir.write(QStringLiteral("r.xml"),
                           "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<R a=\"1\">\n <P><a>1</a><b>2</b></P>\n"
                           " <P><c>\xc6</c><e/></P>\n</R>\n"));
    EXPECT_EQ(reader.calls, (QStringList{"R:", "P:<R>", "/P:<P><a>1</a><b>2</b></P>", "P:", "/P:<P><c>Ж</c><e></e></P>",
                                         "/R:</R>"}));
    EXPECT_EQ(reader.Text, QString());
}

TEST(SAXReader, TextOfAnElementComesWholeAndEscaped)
{
    TempDir dir;
    TSAXCommonReader reader;
    // Text in front of a child is not dropped: "own" stays pending and comes out with the next
    // text element, as ownkid inside k. The line break and tab in w vanish, leaving 12.
    reader.Parse(dir.write(QStringLiteral("t.xml"),
                           "<R><t> a &amp; b </t><u>x&lt;y&gt;z</u><v><![CDATA[<c>]]></v><w>1\n\t2</w>"
                           "<m>own<k>kid</k></m></R>"));
    EXPECT_EQ(reader.Text, QStringLiteral("<R><t>a &amp; b</t><u>x&lt;y&gt;z</u><v>&lt;c&gt;</v><w>12</w>"
                                          "<m><k>ownkid</k></m></R>"));
}

TEST(SAXReader, HookFailureSurfacesWithTheParsersText)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("r.xml"), "<R>\n<P><a>1</a></P>\n<P><a>2</a></P></R>");
    TRecordingReader reader;
    reader.failAt = QStringLiteral("/P");
    try {
        reader.Parse(file);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(reader.LastHookError, QStringLiteral("обработчик отказал"));
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("обработчик отказал\rОшибка разбора XML документа:\r")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Строка 2\r"))) << e.message().toStdString();
    }
    EXPECT_EQ(reader.calls.size(), 3); // stopped at the first end of P
}

TEST(SAXReader, UnreadableInputIsOneErrorWithTheParsersText)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        QByteArray content; // empty name: the file is missing
        const char* expected;
    };
    // e0 is 64 characters and each of the 12 further entities repeats the one before ten times, so
    // e12 would expand to 64 * 10^12 characters.
    QString bomb = QStringLiteral("<!DOCTYPE a [<!ENTITY e0 \"%1\">").arg(QString(64, QLatin1Char('x')));
    for (int i = 1; i <= 12; ++i)
        bomb += QStringLiteral("<!ENTITY e%1 \"%2\">").arg(i).arg(QStringLiteral("&e%1;").arg(i - 1).repeated(10));
    bomb += QStringLiteral("]><a>&e12;</a>");
    const QString secret = dir.write(QStringLiteral("secret.txt"), "SECRET");
    const Case cases[] = {
        {"bad.xml", "<R>\n<a></b></R>", "Строка 2\r"},
        {"bomb.xml", bomb.toUtf8(), "Код ошибки 59\r"},
        {"entity.xml", QStringLiteral("<!DOCTYPE a [<!ENTITY x SYSTEM \"%1\">]><a>&x;</a>").arg(secret).toUtf8(), "secret.txt"},
        {"", QByteArray(), "файл не открывается"},
    };
    for (const Case& c : cases) {
        const QString file = *c.name ? dir.write(QString::fromUtf8(c.name), c.content) : dir.file(QStringLiteral("none.xml"));
        TSAXCommonReader reader;
        try {
            reader.Parse(file);
            FAIL() << c.name << " gave no error";
        } catch (const Exception& e) {
            // No hook failed, so the place of the hook's text is empty and the message opens with
            // the bare separator.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("\rОшибка разбора XML документа:\r"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << e.message().toStdString();
            EXPECT_FALSE(reader.Text.contains(QStringLiteral("SECRET")));
        }
    }
}

TEST(SAXCommonHandler, EventsFollowTheElementStack)
{
    TSAXCommonHandler handler;
    QStringList events;
    handler.OnTextElement = [&](const QString& name, const QString& text) { events << name + QLatin1Char('=') + text; };
    handler.OnParentStart = [&](const QString& name) { events << QLatin1Char('+') + name; };
    handler.OnParentEnd = [&](const QString& name) { events << QLatin1Char('-') + name; };
    handler.StartDocument();
    handler.StartElement(QStringLiteral("R"));
    handler.StartElement(QStringLiteral("a"));
    // The pieces are joined before trimming: " x " and "< y" give " x < y", so the inner blanks
    // survive and the outer one goes.
    handler.Characters(" x ", 3);
    handler.Characters("< y", 3);
    handler.EndElement(QStringLiteral("b")); // not the open element: nothing
    handler.EndElement(QStringLiteral("a"));
    // An element with neither text nor children still counts as a text element, with an empty
    // text.
    handler.StartElement(QStringLiteral("c"));
    handler.EndElement(QStringLiteral("c"));
    handler.EndElement(QStringLiteral("R"));
    EXPECT_EQ(events, (QStringList{"+R", "a=x &lt; y", "c=", "-R"}));
}

} // namespace
