#pragma once

#include "ownerlists/files/Reestr08Blocks.h"
#include "ownerlists/unloader/CopyRowSink.h"
#include "ownerlists/unloader/ReestrOfShareholderReader.h"

#include <functional>
#include <memory>

class TDBOrder62;

// The readers of a REESTR08 file, one fragment at a time (the base's stream).

// Stores the file's register lists in the owner-list tables of a new
// document: every register_list a list of category "ADD" unless it names its
// own (at most 3 characters, longer stops the load), its shareholders under
// it, the rows sent in batches through COPY inside the caller's transaction.
class TReestrOfShareholderReaderREESTR08 : public TReestrOfShareholderReader
{
public:
    TReestrOfShareholderReaderREESTR08(TPARTADVersion version, int orderTypeId);
    ~TReestrOfShareholderReaderREESTR08() override;

    // The document the lists go under.
    void SetListDocId(int docId) { FDocId = docId; }

    int AddRegisterList(const QString& fragment) override;
    int AddShareholder(const QString& fragment) override;

protected:
    virtual std::unique_ptr<TShareholderBlockREESTR08> MakeShareholderBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version) const;
    // The registrar's shareholders are stored by their own blocks.
    bool StoresShareholderTrees() const override { return false; }

private:
    TPARTADVersion FVersion;
    int FOrderTypeId;
    int FDocId = 0;
    int FRegisterId = 0;
    TXMLDocHelper FFragment;
    TCopyRowSink FSink;
};

// From "FRD_07_01" on: balances directly under the shareholder.
class TReestrOfShareholderReaderREESTR08vFRD_07_01 : public TReestrOfShareholderReaderREESTR08
{
public:
    using TReestrOfShareholderReaderREESTR08::TReestrOfShareholderReaderREESTR08;

protected:
    std::unique_ptr<TShareholderBlockREESTR08> MakeShareholderBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version) const override;
};

// Merges the file's shareholders into an open owner list: all of them into
// the register list that is current, or, in a list without register lists,
// into one made for the first register_list of the file with its category.
// Owners to be deleted are not taken over (OnDeletedShareholder); a
// shareholder that fails to read leaves nothing of himself behind.
class TReestrOfShareholderImporterREESTR08 : public TReestrOfShareholderReader
{
public:
    TReestrOfShareholderImporterREESTR08(TPARTADVersion version, int orderTypeId, TDBOrder62& order);
    ~TReestrOfShareholderImporterREESTR08() override;

    bool SkipHeader = true;
    bool AddMissingRests = false;
    std::function<void()> OnDeletedShareholder;
    std::function<void()> OnShareholderAdded;

    // The current register list's id (-1, none added) or the new one's.
    int AddRegisterList(const QString& fragment) override;
    int AddDelShareholder(const QString& fragment) override;
    int AddShareholder(const QString& fragment) override;

protected:
    virtual std::unique_ptr<TShareholderBlockREESTR08> MakeShareholderBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version) const;
    // The shareholders are merged by their own blocks.
    bool StoresShareholderTrees() const override { return false; }

private:
    TPARTADVersion FVersion;
    int FOrderTypeId;
    TDBOrder62& FOrder;
    TXMLDocHelper FFragment;
};

class TReestrOfShareholderImporterREESTR08vFRD_07_01 : public TReestrOfShareholderImporterREESTR08
{
public:
    using TReestrOfShareholderImporterREESTR08::TReestrOfShareholderImporterREESTR08;

protected:
    std::unique_ptr<TShareholderBlockREESTR08> MakeShareholderBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version) const override;
};
