/*
 * Evaluates XPath on a libxml2 tree after rewriting the element names that have no prefix.
 * SelectNodes registers the prefixes in scope, has MapUnprefixedNames rewrite the expression and
 * collects the resulting nodes. The rewriting is a single pass: Token copies everything but names,
 * and Name decides whether a name is an element test. Two flags carry the context between tokens:
 * whether an operand is due, and whether a name stands for something other than an element.
 */
#include "xml/XPathSelect.h"

#include "core/Exceptions.h"
#include "xml/XmlNames.h"
#include "xml/XmlParser.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace {

bool IsNameStart(QChar c)
{
    // Everything above 0x7F is accepted, so names in other alphabets stay in one token.
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 0x7F;
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// Reads the XPath tokens of an expression and rewrites its element name tests.
class TNameTestMapper
{
public:
    TNameTestMapper(const QString& expression, const QByteArray& defaultNamespace)
        : m_text(expression), m_defaultNamespace(QString::fromUtf8(defaultNamespace))
    {
    }

    QString Run()
    {
        while (m_pos < m_text.size())
            Token();
        return m_out;
    }

private:
    // Past the end this gives a null character, which is neither name, digit nor blank, so the
    // scanning loops stop without a bounds check of their own.
    QChar At(qsizetype pos) const { return pos < m_text.size() ? m_text[pos] : QChar(); }

    // Copies the next n characters; operandExpected: whether a name after them is a name test.
    void Copy(qsizetype n, bool operandExpected)
    {
        m_out += m_text.mid(m_pos, n);
        m_pos += n;
        m_operandExpected = operandExpected;
    }

    void Token()
    {
        // Every branch moves m_pos on by at least one character, which is what ends the loop in
        // Run. The order matters: ".5" must be seen as a number and ".." as a pair before a single
        // "." is tried.
        const QChar c = At(m_pos);
        const QString two = m_text.mid(m_pos, 2);
        if (c.isSpace()) {
            // Blanks leave both flags alone, so they do not change how the next token is read.
            m_out += c;
            ++m_pos;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // An unclosed literal is copied to the end, leaving libxml2 to report the error.
            const qsizetype end = m_text.indexOf(c, m_pos + 1);
            Copy((end < 0 ? m_text.size() : end + 1) - m_pos, false);
        } else if (c.isDigit() || (c == QLatin1Char('.') && At(m_pos + 1).isDigit())) {
            qsizetype end = m_pos;
            while (At(end).isDigit() || At(end) == QLatin1Char('.'))
                ++end;
            Copy(end - m_pos, false);
        } else if (two == QLatin1String("..") || two == QLatin1String("::") || two == QLatin1String("//")
                   || two == QLatin1String("!=") || two == QLatin1String("<=") || two == QLatin1String(">=")) {
            // ".." is a finished operand, so a following div is the operator; after "//" it is an
            // element name.
            Copy(2, two != QLatin1String(".."));
        } else if (c == QLatin1Char('.') || c == QLatin1Char(')') || c == QLatin1Char(']')) {
            Copy(1, false);
        } else if (c == QLatin1Char('@')) {
            Copy(1, true);
            m_nameIsNoElement = true;
        } else if (c == QLatin1Char('$')) {
            Copy(1, false);
            m_nameIsNoElement = true;
        } else if (c == QLatin1Char('*')) {
            Copy(1, !m_operandExpected); // a multiplication expects an operand; a wildcard is one
        } else if (IsNameStart(c)) {
            Name();
        } else {
            Copy(1, true); // "/", "|", "+", "-", "=", "<", ">", "(", "[", ","
        }
    }

    void Name()
    {
        qsizetype end = m_pos;
        while (IsNameChar(At(end)))
            ++end;
        bool prefixed = false;
        // One colon belongs to a prefix, as in p:a, while two end an axis name, as in child::a.
        if (At(end) == QLatin1Char(':') && At(end + 1) != QLatin1Char(':')) {
            prefixed = true;
            ++end;
            if (At(end) == QLatin1Char('*'))
                ++end;
            else
                while (IsNameChar(At(end)))
                    ++end;
        }
        const QString name = m_text.mid(m_pos, end - m_pos);
        // In "div div div" the first is due as an operand and becomes an element test, the second
        // is the operator, and the third is an element again.
        if (!m_operandExpected && !prefixed
            && (name == QLatin1String("and") || name == QLatin1String("or") || name == QLatin1String("mod")
                || name == QLatin1String("div"))) {
            Copy(end - m_pos, true);
            return;
        }
        // XPath allows blanks before "(" and "::", so the look-ahead skips them.
        qsizetype next = end;
        while (At(next).isSpace())
            ++next;
        const bool function = At(next) == QLatin1Char('(');
        const bool axis = m_text.mid(next, 2) == QLatin1String("::");
        const bool noElement = m_nameIsNoElement;
        // Uses up the mark left by "@" or "$", and sets it anew for attribute::id, whose id must
        // stay as written.
        m_nameIsNoElement = axis && (name == QLatin1String("attribute") || name == QLatin1String("namespace"));
        if (function || axis || noElement || prefixed) {
            Copy(end - m_pos, false);
            return;
        }
        m_out += ElementTest(name);
        m_pos = end;
        m_operandExpected = false;
    }

    QString ElementTest(const QString& name) const
    {
        // For qty and the namespace urn:x this gives *[name()='qty' or (local-name()='qty' and
        // namespace-uri()='urn:x')]. A predicate after it counts among the elements already
        // filtered, so qty[2] still means the second qty.
        QString test = QStringLiteral("*[name()='") + name + QLatin1String("'");
        if (!m_defaultNamespace.isEmpty())
            test += QStringLiteral(" or (local-name()='") + name + QStringLiteral("' and namespace-uri()='")
                    + m_defaultNamespace + QStringLiteral("')");
        return test + QLatin1Char(']');
    }

    const QString m_text;
    const QString m_defaultNamespace;
    QString m_out;
    qsizetype m_pos = 0;
    // An expression opens with an operand, so a leading "div" or "*" is a name test.
    bool m_operandExpected = true;
    bool m_nameIsNoElement = false;
};

} // namespace

QString MapUnprefixedNames(const QString& expression, const QByteArray& defaultNamespace)
{
    return TNameTestMapper(expression, defaultNamespace).Run();
}

std::vector<xmlNodePtr> SelectNodes(xmlNodePtr context, const QString& expression)
{
    std::vector<xmlNodePtr> nodes;
    if (!context || !context->doc)
        return nodes;
    // Set up before the evaluation so that libxml2's messages can go into the exception text.
    TXmlErrorCapture capture;
    xmlXPathContextPtr xpath = xmlXPathNewContext(context->doc);
    if (!xpath)
        throw std::bad_alloc();
    xpath->node = context;
    if (xmlNsPtr* declared = xmlGetNsList(context->doc, context)) {
        for (xmlNsPtr* ns = declared; *ns; ++ns)
            if ((*ns)->prefix)
                xmlXPathRegisterNs(xpath, (*ns)->prefix, (*ns)->href);
        // Only the array is ours to free; the namespaces in it belong to the document.
        xmlFree(declared);
    }
    const QByteArray mapped = MapUnprefixedNames(expression, DocumentDefaultNamespace(context->doc)).toUtf8();
    xmlXPathObjectPtr result = xmlXPathEvalExpression(XmlChars(mapped), xpath);
    xmlXPathFreeContext(xpath);
    if (!result)
        throw Exception(QStringLiteral("Ошибка в выражении XPath «%1»: %2").arg(expression, capture.Messages()));
    // An expression that yields a number or a string, such as count(a), gives an empty list.
    if (result->type == XPATH_NODESET && result->nodesetval)
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.push_back(result->nodesetval->nodeTab[i]);
    // Frees the set but not the elements in it, which belong to the document, so the returned
    // pointers last only as long as that does.
    xmlXPathFreeObject(result);
    return nodes;
}
