#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One file of an item of the automatic import.
class TDocItemPart
{
public:
    TDocItemPart() = default;
    // A copy of the other part: file name, both flags, its ident code as
    // GetIdentCode finds it, and its kind.
    TDocItemPart(TDocItemPart& other);
    virtual ~TDocItemPart() = default;
    TDocItemPart& operator=(const TDocItemPart&) = delete;

    // A copy of this part of the same class.
    virtual std::unique_ptr<TDocItemPart> Clone();
    // Copies the file into the folder under its own name, replacing a file of that name.
    virtual void CopyToDir(const QString& folder) const;

    // The document type code of the file: the stored one; when empty, for a
    // typed transit document the type of its root element and version, for
    // an untyped one "KVB0STND", and the code found is kept.
    QString GetIdentCode();

    QString FileName;
    bool Encrypted = false;
    bool TransferAgentContract = false;
    QString IdentCode;
    TIEDocType DocType = ietUnknown;
};

// The ISO batch file and the ZIP that came with it.
class TDocOrderItemPart : public TDocItemPart
{
public:
    TDocOrderItemPart() = default;
    TDocOrderItemPart(TDocOrderItemPart& other);
    std::unique_ptr<TDocItemPart> Clone() override;
    // Also copies the ZIP when it exists.
    void CopyToDir(const QString& folder) const override;

    QString ZipFileName;
};

using TDocItemPartList = std::vector<std::unique_ptr<TDocItemPart>>;

// One document to make of an OUTBOX sub-folder: its files, its recipient and
// kind. It makes the document in the turn's transaction and walks it through
// editing, checking and signing so that it can be sent.
class TDocItem
{
public:
    TDocItem() = default;
    TDocItem(const TDocItem&) = delete;
    TDocItem& operator=(const TDocItem&) = delete;
    virtual ~TDocItem() = default;

    // Copies id, state, both codes and deep copies of every part.
    virtual void Assign(TDocItem& source);

    int DocID = 0;
    QString ContragentCode;
    QString DepositaryCode;
    std::unique_ptr<TDocItemPart> MainDocItemPart;
    TDocItemPartList DocItemPartList;

    TDocStatus CurrentState() const { return FCurrentDocState; }
    // The main part's kind; untyped transit without a main part.
    TIEDocType DocType() const;
    // The folder of the main part's file, else of the first part's file.
    QString DocPath() const;
    // The main part's code, else the first part's (GetIdentCode).
    QString IdentCode();
    bool Encrypted() const;
    // The main part's flag, else whether any part has it.
    bool TransferAgentContract() const;

    // Makes the item's document (the transit, file and ISO batch kinds) in the
    // caller's transaction and keeps its id in DocID.
    void InsertIntoDatabase();
    // Walks the document to SEND, or to EDIT alone for a transit kind without
    // recipient; a step refused raises AutoIEException "Не удалось привести
    // документ к состоянию %s. %s".
    void ShiftToDesiredState();
    // The item's transaction was rolled back.
    void CancelDoc() { FCurrentDocState = TDocStatus::dsUnknown; }
    // Copies every file of the item, and the covering letter beside them,
    // into the folder (made when missing).
    void CopyToDir(const QString& folder) const;

private:
    // The first part whose file names the folder and code when there is no main part.
    const TDocItemPart* Leading() const;
    void CheckTransferAgentRules();
    void AttachParts();
    TDocStatus FCurrentDocState = TDocStatus::dsUnknown;
};

// The items of one import turn.
class TDocList
{
public:
    int Count() const { return int(FItems.size()); }
    TDocItem& Items(int index) { return *FItems.at(std::size_t(index)); }
    TDocItem& Add();
    void Add(std::unique_ptr<TDocItem> item) { FItems.push_back(std::move(item)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TDocItem>> FItems;
};

// The 26 transit codes not taken for depository-bound typed transit documents.
bool IsRefusedTransitCode(const QString& identCode);
// Whether a file of that name may be a file document of the code; false also
// for a code outside the table (knownCode then false).
bool IsAllowedFileDocument(const QString& identCode, const QString& fileName, bool& knownCode);

// Reads the covering letter "winf.xml" and adds its items to the list; any
// error of the letter raises one message and adds nothing.
void ReadCoveringLetter(const QString& letterPath, TDocList& list);
// One item for a lone transit document of a sub-folder without letter,
// addressed to the depository; autoIERoot names the root in the refusal.
void AddDepositoryTransitItem(const QStringList& files, const QString& autoIERoot, TDocList& list);
// One item for an ISO 20022 batch file and its ZIP (may be empty).
void AddISOBatchItem(const QString& xmlFile, const QString& zipFile, TDocList& list);
