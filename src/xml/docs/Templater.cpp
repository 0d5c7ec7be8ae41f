/*
 * Produces a document's XML text by expanding stored templates over the rows of a dataset.
 * SaveDocByTemplate sets up a TTemplater, has GetDocument fetch and expand the text, then loads
 * the result as XML and saves it. Expand hands each tag to ExpandTag, which picks ExpandField or
 * ExpandBlock; blocks call GetDocument again, so expansion is recursive. All levels share one
 * dataset with its cursor and filter, so a change to cursor handling in one method affects the
 * templates around it.
 */
#include "xml/docs/Templater.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/data/SqlDialect.h"
#include "core/settings/ParamStores.h"
#include "core/text/Bcd.h"
#include "core/text/FormatText.h"
#include "core/text/StrUtils.h"
#include "documents/lookups/StoredTexts.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/TemplateTags.h"
#include "xml/docs/TemplateValues.h"
#include "xml/docs/XmlTemplateStore.h"

#include <QSet>

// A block tag's parsed condition together with the rows it is tested on. With None there is no
// test and the block is always let through.
struct TTemplater::TCondition
{
    enum TScope { None, Row, AnyRow };
    TScope scope = None;
    TTemplateCondition test;
};

namespace {

// An attribute value between double quotes: markup and quotes escaped.
QString AttributeText(const QString& text)
{
    return XmlEscape(text).replace(QLatin1Char('"'), QStringLiteral("&quot;"));
}

// The filter value that restricts the dataset to the rows of a group value.
QString GroupLiteral(const TField& field)
{
    // The literal must suit the column's type: numbers go in bare, other values through TextToSQL,
    // and an empty value becomes the word NULL.
    const QString text = field.AsString();
    if (text.isEmpty())
        return QStringLiteral("NULL");
    if (IsNumericFieldType(field.DataType()))
        return field.AsBCD().toString();
    return TextToSQL(text);
}

// Restores the dataset's restriction when a group expansion ends, also on failure.
class TRestrictionGuard
{
public:
    TRestrictionGuard(TDataSet& dataSet, const QString& restriction)
        : m_dataSet(dataSet), m_filter(dataSet.Filter()), m_filtered(dataSet.Filtered())
    {
        // An outer group's filter counts only while it is switched on. It is then kept and
        // narrowed, so a group by B inside a group by A filters on "[A] = 1  and [B] = 2 ".
        const bool nested = m_filtered && !m_filter.trimmed().isEmpty();
        m_dataSet.SetFilter(nested ? m_filter + QStringLiteral(" and ") + restriction : restriction);
        m_dataSet.SetFiltered(true);
    }
    ~TRestrictionGuard()
    {
        // An exception that leaves a destructor ends the process, so a failure to restore is
        // swallowed here.
        try {
            m_dataSet.SetFiltered(false);
            m_dataSet.SetFilter(m_filter);
            m_dataSet.SetFiltered(m_filtered);
        } catch (...) {
        }
    }
    TRestrictionGuard(const TRestrictionGuard&) = delete;
    TRestrictionGuard& operator=(const TRestrictionGuard&) = delete;

private:
    TDataSet& m_dataSet;
    QString m_filter;
    bool m_filtered;
};

} // namespace

TTemplater::TTemplater() : m_fds(std::make_unique<TKVBQuery>(ThreadDU().prior()))
{
    m_fds->SetParamCheck(false);
    m_fds->SetReadOnly(true);
}

// Defined here because the header only forward-declares TKVBQuery, and unique_ptr needs the
// complete type to delete it.
TTemplater::~TTemplater() = default;

void TTemplater::OpenDataSet(const QString& SQLId)
{
    QVariant stored;
    // The lookup comes before Close, so an unknown id raises while the previous dataset is still
    // open.
    if (!ReadStoredText(TStoredTextKind::Statement, SQLId, stored))
        throw ELoadOrder(FormatText(QStringLiteral("Не найден sql_id - %s"), {SQLId}));
    const QString statement = stored.toString();
    m_fds->Close();
    // The choice decides the argument positions: the document id is third with the signer and
    // first without, so the placeholders of a statement must match it.
    const bool withSigner = FInsertSigner
                            || (statement.contains(QLatin1String("SIGN_FIO"), Qt::CaseInsensitive)
                                && statement.contains(QLatin1String("SIGN_POS"), Qt::CaseInsensitive));
    // The signer's texts stand between apostrophes in the statements.
    const QVariantList args = withSigner ? QVariantList{SQLEscape(ParamStore()->GetPBNS(QStringLiteral("SIGNER_FIO"))),
                                                       SQLEscape(ParamStore()->GetPBNS(QStringLiteral("SIGNER_POS"))),
                                                       FDocId}
                                         : QVariantList{FDocId};
    m_fds->SetSQLText(FormatText(statement, args));
    m_fds->Open();
}

QString TTemplater::_GetTemplateStr(const QString& TemplateName, const QString& version)
{
    TStoredXmlTemplate found;
    if (!FindXmlTemplate(TemplateName, version, found))
        throw ELoadOrder(FormatText(QStringLiteral("Не найден шаблон <%s>, версия %s"), {TemplateName, version}));
    // Fetching a template's text can thus replace the dataset, even before any of its tags is
    // expanded.
    if (!found.SqlId.isEmpty())
        OpenDataSet(found.SqlId);
    return found.Text;
}

QString TTemplater::GetDocument(const QString& TemplateName, const QString& HeaderTemplateName)
{
    if (HeaderTemplateName.isEmpty())
        return Expand(_GetTemplateStr(TemplateName, FVersion));
    // The body is fetched before the header. If both name a statement, the header's is opened last
    // and the tags of both texts are expanded over its rows.
    const QString body = _GetTemplateStr(TemplateName, FVersion);
    const QString header = _GetTemplateStr(HeaderTemplateName, FVersion);
    bool ok = false;
    // Stricter than the template lookup, which also accepts fractions: "1.5" works without a
    // header template but raises with one.
    const int version = FVersion.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FVersion));
    return Expand(FormatText(header, {version, body}));
}

QString TTemplater::Expand(const QString& text)
{
    QString result;
    int from = 0;
    // The whole text is scanned before the first tag is expanded, so a syntax error raises before
    // this text moves the cursor. Positions refer to the source text and inserted values are not
    // scanned again. In "ab<#X>cd" the tag has start 2 and length 4, so copying resumes at 6 with
    // "cd".
    for (const TTemplateTag& tag : ScanTemplateTags(text)) {
        result += QStringView(text).mid(from, tag.start - from);
        result += ExpandTag(tag);
        from = tag.start + tag.length;
    }
    result += QStringView(text).mid(from);
    return result;
}

QString TTemplater::ExpandTag(const TTemplateTag& tag)
{
    // Columns come first, so a column named TEMPLATE would hide the block tag. While the dataset
    // is closed, only block tags can be expanded.
    if (const TField* field = m_fds->Active() ? m_fds->FindField(tag.name) : nullptr)
        return ExpandField(tag, *field);
    if (tag.name.compare(QLatin1String("TEMPLATE"), Qt::CaseInsensitive) == 0)
        return ExpandBlock(tag);
    throw Exception(FormatText(QStringLiteral("При выгрузке документа не найдено поле <%s>"), {tag.name}));
}

QString TTemplater::ExpandField(const TTemplateTag& tag, const TField& field)
{
    QString value = XmlEscape(field.AsString());
    QString element = tag.Value(QStringLiteral("tag")).isEmpty() ? tag.name : tag.Value(QStringLiteral("tag"));
    const QString type = tag.Value(QStringLiteral("type")).toUpper();
    if (type == QLatin1String("DATE") || type == QLatin1String("DATETIME") || type == QLatin1String("ISODATETIME")) {
        const QDateTime moment = field.AsDateTime();
        bool withTime = type == QLatin1String("DATETIME");
        if (type == QLatin1String("ISODATETIME")) {
            // ISODATETIME overrides the tag's element name: 2024-05-01 at midnight gives "Dt" with
            // the date alone, at 13:45 "DtTm" with date and time. An invalid moment gives an empty
            // "Dt".
            withTime = moment.isValid() && moment.time() != QTime(0, 0);
            element = withTime ? QStringLiteral("DtTm") : QStringLiteral("Dt");
        }
        value = !moment.isValid() ? QString()
                                  : moment.toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                             : QStringLiteral("yyyy-MM-dd"));
    } else if (type == QLatin1String("NUMBER") || type == QLatin1String("NUMBER_BCD")) {
        value.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    const QString replaceList = tag.Value(QStringLiteral("replaceval"));
    // The list is matched against the text as converted above, so for dates and numbers its column
    // values must be in the output format. A "joker" parameter switches the replacement off.
    if (!replaceList.isEmpty() && !tag.Has(QStringLiteral("joker")))
        value = GetReplaceVal(replaceList, value, false);
    QString attribute;
    const QString attributeName = tag.Value(QStringLiteral("attribute"));
    if (!attributeName.isEmpty())
        attribute = QStringLiteral(" %1=\"%2\"").arg(
            attributeName, AttributeText(m_fds->FieldByName(tag.Value(QStringLiteral("fieldname"))).AsString()));
    // Tested after the replacement, so a value that the list turns into an empty one is dropped
    // too, together with its attribute.
    if (FEmptyValuesNotUnload && value.isEmpty())
        return {};
    return QStringLiteral("<%1%2>%3</%1>").arg(element, attribute, value);
}

TTemplater::TCondition TTemplater::ConditionOf(const TTemplateTag& tag) const
{
    TCondition condition;
    QString text = tag.Value(QStringLiteral("filter"));
    condition.scope = TCondition::Row;
    // The criteria parameter is read only when filter is empty; with both given, filter decides.
    if (text.isEmpty()) {
        text = tag.Value(QStringLiteral("criteria"));
        condition.scope = TCondition::AnyRow;
    }
    if (text.isEmpty()) {
        condition.scope = TCondition::None;
        return condition;
    }
    if (!ParseTemplateCondition(text, condition.test))
        throw Exception(QStringLiteral("Неправильный формат строки filter|criteria \"%1\"").arg(text));
    return condition;
}

bool TTemplater::RowHolds(const TCondition& condition) const
{
    if (condition.scope == TCondition::None)
        return true;
    // For "person_type!=O" equal is false, so the row holds exactly when the texts differ.
    const bool same = m_fds->FieldByName(condition.test.column).AsString() == condition.test.value;
    return same == condition.test.equal;
}

bool TTemplater::Holds(const TCondition& condition)
{
    if (condition.scope != TCondition::AnyRow)
        return RowHolds(condition);
    // With no rows even a "!=" condition fails, as there is no row to meet it.
    if (m_fds->IsEmpty())
        return false;
    const TBookmark back = m_fds->GetBookmark();
    bool holds = false;
    for (m_fds->First(); !m_fds->Eof() && !holds; m_fds->Next())
        holds = RowHolds(condition);
    // The search moves the shared cursor, so it must return to the row that the surrounding
    // template is being expanded at.
    m_fds->GotoBookmark(back);
    return holds;
}

QString TTemplater::ExpandBlock(const TTemplateTag& tag)
{
    const TCondition condition = ConditionOf(tag);
    const QString name = tag.Value(QStringLiteral("name"));
    // The modes exclude each other in this order: allrecord, group, nexttoend, then the current
    // row.
    if (tag.IsTrue(QStringLiteral("allrecord"))) {
        QString result;
        const TBookmark back = m_fds->GetBookmark();
        // The loop steps on from wherever the inserted template leaves the cursor. If that
        // template uses nexttoend, rows 1 and 2 go into its first expansion and rows 3 and 4 into
        // its second.
        for (m_fds->First(); !m_fds->Eof(); m_fds->Next())
            if (Holds(condition))
                result += GetDocument(name, QString());
        if (back != 0)
            m_fds->GotoBookmark(back);
        return result;
    }
    if (!tag.Value(QStringLiteral("group")).isEmpty())
        return ExpandGroups(tag, condition);
    if (tag.IsTrue(QStringLiteral("nexttoend"))) {
        // This move is not undone: tags that follow the block in the calling template read the new
        // row.
        m_fds->Next();
        return !m_fds->Eof() && Holds(condition) ? GetDocument(name, QString()) : QString();
    }
    return Holds(condition) ? GetDocument(name, QString()) : QString();
}

QString TTemplater::ExpandGroups(const TTemplateTag& tag, const TCondition& condition)
{
    const QString column = tag.Value(QStringLiteral("group"));
    const QString name = tag.Value(QStringLiteral("name"));
    QString result;
    QSet<QString> seen;
    const TBookmark back = m_fds->GetBookmark();
    for (m_fds->First(); !m_fds->Eof(); m_fds->Next()) {
        const TField& field = m_fds->FieldByName(column);
        const QString value = field.AsString();
        // The value is marked as seen only once a row passes the condition, so a failing first row
        // does not rule out its group. For values A, B, A that all pass, the template is expanded
        // twice.
        if (!Holds(condition) || seen.contains(value))
            continue;
        seen.insert(value);
        const TBookmark row = m_fds->GetBookmark();
        {
            // The literal is built before the guard sets the filter, while the field still reads
            // this row. The inner scope ends the restriction before the cursor goes back to the
            // bookmark among the outer rows.
            const TRestrictionGuard restriction(*m_fds, QStringLiteral("[%1] = %2 ").arg(column, GroupLiteral(field)));
            result += GetDocument(name, QString());
        }
        m_fds->GotoBookmark(row);
    }
    if (back != 0)
        m_fds->GotoBookmark(back);
    return result;
}

void SaveDocByTemplate(int DocId, const QString& SQLId, const QString& TemplateName, const QString& Version,
                       const QString& FileName, bool EmptyValuesNotUnload, const QString& HeaderTemplateName,
                       bool InsertSigner)
{
    TTemplater templater;
    // The document id and signer flag must be set before OpenDataSet formats the statement, and
    // the version before GetDocument looks up templates.
    templater.SetDocID(DocId);
    templater.SetInsertSigner(InsertSigner);
    templater.OpenDataSet(SQLId);
    templater.SetEmptyValuesNotUnload(EmptyValuesNotUnload);
    templater.SetVersion(Version);
    const QString text = templater.GetDocument(TemplateName, HeaderTemplateName);
    TXMLDocHelper document;
    // A text that is not well-formed raises here rather than leaving an empty document to save.
    document.SetValidateOnParse(true);
    document.LoadFromString(text);
    // Expansion already left out empty field elements; this pass is for elements written literally
    // in a template whose content came out empty.
    if (EmptyValuesNotUnload)
        document.RemoveEmptyNodes();
    document.SaveToFile(FileName, true);
}
