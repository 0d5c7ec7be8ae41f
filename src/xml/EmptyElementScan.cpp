/*
 * Overwrites XML elements that carry no content with spaces, in place, so the length of the data
 * and the position of everything else stay the same. One forward pass switches between scan modes
 * and keeps a stack of open elements, each presumed empty until text, CDATA or a non-empty child
 * proves otherwise. Attributes and comments do not count as content, so an element holding only
 * those is blanked with them.
 */
#include "xml/EmptyElementScan.h"

#include "core/Exceptions.h"

#include <cstring>
#include <vector>

namespace {

enum class TScanMode { Content, Tag, ClosingTag, Comment, CData };

class TEmptyElementScan
{
public:
    explicit TEmptyElementScan(QByteArray& bytes) : m_bytes(bytes), m_size(bytes.size()) {}

    void Run()
    {
        // The last two bytes are never examined: no markup begins there.
        while (m_pos < m_size - 2)
            Step();
    }

private:
    bool At(qsizetype pos, const char* text) const
    {
        const auto n = qsizetype(std::strlen(text));
        return pos + n <= m_size && std::memcmp(m_bytes.constData() + pos, text, size_t(n)) == 0;
    }

    void Step()
    {
        // The loop limit in Run guarantees that m_pos + 1 is also inside the data, which the
        // two-character checks rely on.
        const char c = m_bytes[m_pos];
        switch (m_mode) {
        case TScanMode::Comment:
            SkipPast("-->");
            return;
        case TScanMode::CData:
            SkipPast("]]>");
            return;
        default:
            break;
        }
        if (c == '<') {
            OpenMarkup();
            return;
        }
        if (m_mode == TScanMode::Tag && c == '/' && m_bytes[m_pos + 1] == '>') {
            Close(m_pos + 1); // the end of an empty-element tag
            m_pos += 2;
            m_mode = TScanMode::Content;
            return;
        }
        if (c == '>') {
            if (m_mode == TScanMode::ClosingTag)
                Close(m_pos);
            m_mode = TScanMode::Content;
            ++m_pos;
            return;
        }
        if (m_mode == TScanMode::Content && !IsBlankByte(c))
            MarkInnermostNotEmpty();
        ++m_pos;
    }

    // Besides white space, a zero byte and a slash do not count as text.
    static bool IsBlankByte(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/'; }

    void OpenMarkup()
    {
        if (m_bytes[m_pos + 1] == '/') {
            m_mode = TScanMode::ClosingTag;
            m_pos += 2;
        } else if (At(m_pos, "<!--")) {
            m_mode = TScanMode::Comment;
            m_pos += 4;
        } else if (m_pos < m_size - 8 && At(m_pos, "<![CDATA[")) {
            m_mode = TScanMode::CData;
            MarkInnermostNotEmpty();
            m_pos += 9;
        } else if (m_bytes[m_pos + 1] == '?') {
            // A processing instruction or the XML declaration: no element, no content.
            m_pos += 2;
            SkipPast("?>");
        } else if (m_bytes[m_pos + 1] == '!') {
            SkipDeclaration();
        } else {
            m_stack.push_back({m_pos, true});
            m_mode = TScanMode::Tag;
            ++m_pos;
        }
    }

    void SkipPast(const char* end)
    {
        // Without a terminator the position moves to the end of the data, which finishes the scan.
        const qsizetype found = m_bytes.indexOf(end, m_pos);
        m_pos = found < 0 ? m_size : found + qsizetype(std::strlen(end));
        m_mode = TScanMode::Content;
    }

    // A document type declaration, with the brackets of its internal subset.
    void SkipDeclaration()
    {
        // In "<!DOCTYPE r [<!ELEMENT r ANY>]>" the first ">" is at depth 1 and is passed over; the
        // one after "]" ends the declaration.
        int depth = 0;
        for (m_pos += 2; m_pos < m_size; ++m_pos) {
            const char c = m_bytes[m_pos];
            if (c == '[')
                ++depth;
            else if (c == ']')
                --depth;
            else if (c == '>' && depth <= 0)
                break;
        }
        ++m_pos;
        m_mode = TScanMode::Content;
    }

    void MarkInnermostNotEmpty()
    {
        if (!m_stack.empty())
            m_stack.back().Empty = false;
    }

    // Closings are matched by order, not by name. In "<a><b/>x</a>" b opens at 3 and closes at 6,
    // so four bytes become spaces; the x then marks a, which is kept. A non-empty element marks
    // all its ancestors.
    void Close(qsizetype endPos)
    {
        if (m_stack.empty())
            throw Exception(QStringLiteral("Число закрытий элементов более чем открытий"));
        const TNodeInfo top = m_stack.back();
        m_stack.pop_back();
        if (top.Empty)
            std::memset(m_bytes.data() + top.Position, ' ', size_t(endPos - top.Position + 1));
        else
            for (TNodeInfo& outer : m_stack)
                outer.Empty = false;
    }

    QByteArray& m_bytes;
    const qsizetype m_size;
    qsizetype m_pos = 0;
    TScanMode m_mode = TScanMode::Content;
    std::vector<TNodeInfo> m_stack;
};

} // namespace

void BlankEmptyElements(QByteArray& bytes)
{
    // The scan works on a copy, so an exception over unbalanced closings leaves the caller's bytes
    // unchanged.
    QByteArray scanned = bytes;
    TEmptyElementScan(scanned).Run();
    bytes = scanned;
}
