#pragma once

#include "documents/codes/PartadUtilBase.h"

#include <QHash>
#include <QString>

#include <libxml/tree.h>

class TDataSet;
class TDBOrder62;
class TOwnerListRow;
class TRowValues;
class TXMLDocHelper;

// The base of the owner-list blocks: each block knows one element of the file
// REGISTER_OF_SHAREHOLDERS and its children. Write builds the element's text
// from row values, Read puts an element into the datasets of the current owner
// list, Load turns an element into new rows of the owner-list tables (each
// value cut or refused by its limit) for a row sink. A block keeps nothing
// between calls.
class TXMLBlock
{
public:
    // The document the nodes come from (empty for a block that only writes),
    // the order type id of the unloader (146, 501, 503 for the owner list's
    // versions; -1 for a register report) and the PARTAD dictionary version.
    TXMLBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    virtual ~TXMLBlock() = default;
    TXMLBlock(const TXMLBlock&) = delete;
    TXMLBlock& operator=(const TXMLBlock&) = delete;

    int OrderTypeId() const { return FOrderTypeId; }
    TPARTADVersion Version() const { return FVersion; }
    TXMLDocHelper* Xml() const { return FXml; }

    // "id", then "issuer" and "scheme_name" only when the row has those columns.
    static QString WriteIdBlock(const TRowValues& row, const QString& idField, const QString& schemeField,
                                const QString& issuerField);
    // As WriteIdBlock, with "id" made of account_code + "/KRZD/" + section_code
    // when the row has a section_code that is not empty.
    static QString WriteAccountIdWithSection(const TRowValues& row, const QString& idField, const QString& schemeField,
                                             const QString& issuerField);
    // The text of the element at the path under the node into the dataset's
    // current row by the kind (TReadKind; rkText cuts to a positive maximum);
    // an absent element or an empty value leaves the field alone.
    static void ReadNodeToField(const xmlNode* node, TDataSet& dataSet, int maximum, int kind, const QString& field,
                                const QString& path);
    // "id" cut 35, "issuer" and "scheme_name" cut 4 where a field is named.
    static void ReadIdBlockToFields(const xmlNode* node, TDataSet& dataSet, const QString& schemeField,
                                    const QString& issuerField, const QString& idField);
    // The value of the element at the path into the row's column by the kind.
    static void LoadValue(TOwnerListRow& row, const xmlNode* node, const QString& path, const QString& column,
                          int kind = 0, int limit = 0);
    // The id block into the row's columns with the limits of ReadIdBlockToFields.
    static void LoadIdBlock(const xmlNode* node, TOwnerListRow& row, const QString& schemeColumn,
                            const QString& issuerColumn, const QString& idColumn);
    // An "id" holding "/KRZD/": the text before its first occurrence into
    // account_code (cut 12), the text after it into section_code (cut 17);
    // else as LoadIdBlock.
    static void LoadAccountIdWithSection(const xmlNode* node, TOwnerListRow& row, const QString& schemeColumn,
                                         const QString& issuerColumn, const QString& idColumn);
    // A new key from the id counter of that name.
    static int NewId(const QString& counter);

protected:
    // The account id carries its section: version "3" of the owner list.
    bool AccountWithSection() const;

private:
    TXMLDocHelper* FXml;
    int FOrderTypeId;
    TPARTADVersion FVersion;
};

// While one lives, the new keys of the blocks come from blocks of ids
// reserved in one go from their counters, so that a list of a million
// shareholders does not take its ids one by one: each counter's next block is
// twice its last, up to a bound, so the ids a load leaves unused (gaps; the
// counters stand past the last id of each block) are never more than it used.
// Main thread only; scopes nest.
class TNewIdBlocks
{
public:
    TNewIdBlocks(int firstBlock = 64, int largestBlock = 65536);
    ~TNewIdBlocks();
    TNewIdBlocks(const TNewIdBlocks&) = delete;
    TNewIdBlocks& operator=(const TNewIdBlocks&) = delete;

    int Next(const QString& counter);

private:
    struct TRange
    {
        int next = 0;
        int last = -1;
        int size = 0;
    };
    int FFirstBlock;
    int FLargestBlock;
    QHash<QString, TRange> FRanges;
    TNewIdBlocks* FPrevious;
};

// The order type id of the owner list's third version, the only one whose
// account id carries the section.
constexpr int kOrder62SectionTypeId = 503;

// The owner list being written: the blocks take the detail rows of a
// shareholder from its datasets. Set by the writer for one unload.
TDBOrder62* Order62BeingWritten();
class TOrder62BeingWrittenScope
{
public:
    explicit TOrder62BeingWrittenScope(TDBOrder62& order);
    ~TOrder62BeingWrittenScope();
    TOrder62BeingWrittenScope(const TOrder62BeingWrittenScope&) = delete;
    TOrder62BeingWrittenScope& operator=(const TOrder62BeingWrittenScope&) = delete;

private:
    TDBOrder62* FPrevious;
};

// While an owner list is written, what the blocks ask of the directories
// (whether a document type belongs to a dictionary) is asked once per
// question, not once per shareholder.
class TDirectoryAnswersScope
{
public:
    TDirectoryAnswersScope();
    ~TDirectoryAnswersScope();
    TDirectoryAnswersScope(const TDirectoryAnswersScope&) = delete;
    TDirectoryAnswersScope& operator=(const TDirectoryAnswersScope&) = delete;

    // The answers of the innermost scope; nullptr outside every scope.
    static QHash<QString, bool>* Current();

private:
    QHash<QString, bool> FAnswers;
    TDirectoryAnswersScope* FPrevious;
};
