/*
 * Carries the values of owner-list elements between XML and rows: writing builds element text from
 * a value row, reading puts values into a dataset's fields or a new row's columns. All reading
 * goes through NodeValue, which gives no value for an absent or empty element, so the target then
 * keeps what it had. New ids and the context of a running load or unload reach the blocks through
 * global pointers. Scope objects set these pointers when built and put the former ones back when
 * destroyed, so scopes must end in the reverse order of their start.
 */
#include "ownerlists/unloader/XMLBlock.h"

#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/RowValues.h"
#include "ownerlists/unloader/XmlBlockText.h"

#include "core/data/DataSet.h"
#include "core/locks/CounterList.h"
#include "xml/XmlNames.h"

namespace {

// These pointers are borrowed, null outside every scope and kept without a lock, so scopes and the
// blocks that use them must stay on one thread.
TDBOrder62* gOrder62BeingWritten = nullptr;
TDirectoryAnswersScope* gDirectoryAnswers = nullptr;
TNewIdBlocks* gNewIdBlocks = nullptr;

// Writer and reader share this mark; its length also tells the reader where the section code
// begins.
const QString kSectionMark = QStringLiteral("/KRZD/");

} // namespace

TXMLBlock::TXMLBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : FXml(xml), FOrderTypeId(orderTypeId), FVersion(version)
{
}

bool TXMLBlock::AccountWithSection() const
{
    // The order type alone is not enough: the dictionary version must have reached 13_01 as well.
    return FVersion >= pvFCDR_13_01 && FOrderTypeId == kOrder62SectionTypeId;
}

QString TXMLBlock::WriteIdBlock(const TRowValues& row, const QString& idField, const QString& schemeField,
                                const QString& issuerField)
{
    // The id is written even when its value is empty. The output has the issuer before the scheme,
    // while the parameters come the other way round; all are strings, so a swap would compile.
    QString text = XmlElement(QStringLiteral("id"), row.Xml(idField));
    if (row.Has(issuerField))
        text += XmlElement(QStringLiteral("issuer"), row.Xml(issuerField));
    if (row.Has(schemeField))
        text += XmlElement(QStringLiteral("scheme_name"), row.Xml(schemeField));
    return text;
}

QString TXMLBlock::WriteAccountIdWithSection(const TRowValues& row, const QString& idField, const QString& schemeField,
                                             const QString& issuerField)
{
    if (!row.Has(QStringLiteral("section_code")) || row.Text(QStringLiteral("section_code")).trimmed().isEmpty())
        return WriteIdBlock(row, idField, schemeField, issuerField);
    // Works on a copy, so the caller's row keeps its own id. Account "A1" with section "S2" gives
    // the id "A1/KRZD/S2".
    TRowValues joined = row;
    joined.Set(idField, row.Text(QStringLiteral("account_code")) + kSectionMark + row.Text(QStringLiteral("section_code")));
    return WriteIdBlock(joined, idField, schemeField, issuerField);
}

void TXMLBlock::ReadNodeToField(const xmlNode* node, TDataSet& dataSet, int maximum, int kind, const QString& field,
                                const QString& path)
{
    // The value is read first, so an absent element or a bad number leaves the dataset's state
    // untouched.
    const QVariant value = NodeValue(node, path, TReadKind(kind), maximum);
    if (!value.isValid())
        return;
    TField& target = dataSet.FieldByName(field);
    // A row already in edit or insert goes on as it is; posting it is left to the caller.
    if (dataSet.State() != dsEdit && dataSet.State() != dsInsert)
        dataSet.Edit();
    target.SetValue(value);
}

void TXMLBlock::ReadIdBlockToFields(const xmlNode* node, TDataSet& dataSet, const QString& schemeField,
                                    const QString& issuerField, const QString& idField)
{
    ReadNodeToField(node, dataSet, 35, rkText, idField, QStringLiteral("id"));
    if (!issuerField.trimmed().isEmpty())
        ReadNodeToField(node, dataSet, 4, rkText, issuerField, QStringLiteral("issuer"));
    if (!schemeField.trimmed().isEmpty())
        ReadNodeToField(node, dataSet, 4, rkText, schemeField, QStringLiteral("scheme_name"));
}

void TXMLBlock::LoadValue(TOwnerListRow& row, const xmlNode* node, const QString& path, const QString& column, int kind,
                          int limit)
{
    const QVariant value = NodeValue(node, path, TReadKind(kind), limit);
    if (value.isValid())
        row.Set(column, value);
}

void TXMLBlock::LoadIdBlock(const xmlNode* node, TOwnerListRow& row, const QString& schemeColumn,
                            const QString& issuerColumn, const QString& idColumn)
{
    if (!node)
        return;
    LoadValue(row, node, QStringLiteral("id"), idColumn, rkText, 35);
    if (!issuerColumn.trimmed().isEmpty())
        LoadValue(row, node, QStringLiteral("issuer"), issuerColumn, rkText, 4);
    if (!schemeColumn.trimmed().isEmpty())
        LoadValue(row, node, QStringLiteral("scheme_name"), schemeColumn, rkText, 4);
}

void TXMLBlock::LoadAccountIdWithSection(const xmlNode* node, TOwnerListRow& row, const QString& schemeColumn,
                                         const QString& issuerColumn, const QString& idColumn)
{
    if (!node)
        return;
    const QString id = NodeText(ChildNamed(node, QStringLiteral("id"))).trimmed();
    const qsizetype mark = id.indexOf(kSectionMark);
    if (mark < 0) {
        LoadIdBlock(node, row, schemeColumn, issuerColumn, idColumn);
        return;
    }
    // For "A1/KRZD/S2" the mark stands at 2, so the account is "A1" and the section starts at 2 +
    // 6 = 8, giving "S2". The id column itself is not set on this path.
    row.Set(QStringLiteral("account_code"), id.left(mark).left(12));
    row.Set(QStringLiteral("section_code"), id.mid(mark + kSectionMark.size()).left(17));
    if (!issuerColumn.trimmed().isEmpty())
        LoadValue(row, node, QStringLiteral("issuer"), issuerColumn, rkText, 4);
    if (!schemeColumn.trimmed().isEmpty())
        LoadValue(row, node, QStringLiteral("scheme_name"), schemeColumn, rkText, 4);
}

int TXMLBlock::NewId(const QString& counter)
{
    if (gNewIdBlocks)
        return gNewIdBlocks->Next(counter);
    return GetCounterList()->GetNextID(counter);
}

TNewIdBlocks::TNewIdBlocks(int firstBlock, int largestBlock)
    : FFirstBlock(firstBlock), FLargestBlock(largestBlock), FPrevious(gNewIdBlocks)
{
    gNewIdBlocks = this;
}

TNewIdBlocks::~TNewIdBlocks()
{
    gNewIdBlocks = FPrevious;
}

int TNewIdBlocks::Next(const QString& counter)
{
    // A counter seen for the first time gets the empty range 0 to -1, so the test below reserves
    // its first block at once.
    TRange& range = FRanges[counter];
    if (range.next > range.last) {
        // With the default sizes the blocks hold 64, 128, 256 ids and so on up to 65536. If the
        // first block starts at 100 it ends at 163, and the 65th call reserves the next one.
        range.size = range.size == 0 ? FFirstBlock : qMin(range.size * 2, FLargestBlock);
        range.next = GetCounterList()->GetNextIDs(counter, range.size);
        range.last = range.next + range.size - 1;
    }
    return range.next++;
}

TDBOrder62* Order62BeingWritten()
{
    return gOrder62BeingWritten;
}

TOrder62BeingWrittenScope::TOrder62BeingWrittenScope(TDBOrder62& order) : FPrevious(gOrder62BeingWritten)
{
    gOrder62BeingWritten = &order;
}

TOrder62BeingWrittenScope::~TOrder62BeingWrittenScope()
{
    gOrder62BeingWritten = FPrevious;
}

TDirectoryAnswersScope::TDirectoryAnswersScope() : FPrevious(gDirectoryAnswers)
{
    gDirectoryAnswers = this;
}

TDirectoryAnswersScope::~TDirectoryAnswersScope()
{
    gDirectoryAnswers = FPrevious;
}

QHash<QString, bool>* TDirectoryAnswersScope::Current()
{
    // The hash belongs to the scope, so the pointer must not be kept beyond the scope's life.
    return gDirectoryAnswers ? &gDirectoryAnswers->FAnswers : nullptr;
}
