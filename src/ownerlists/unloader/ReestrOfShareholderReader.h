#pragma once

#include "documents/codes/PartadUtilBase.h"
#include "xml/SAXReader.h"
#include "xml/XMLDocHelper.h"

#include <QString>

#include <functional>
#include <memory>

class TAmountCalculator;
class TOwnerListRowSink;

// Reads an owner-list file REGISTER_OF_SHAREHOLDERS of any size: the file is
// walked as a stream and cut into fragments (the header, each register list's
// head, each removed or added shareholder, the tail), each parsed on its own
// and loaded by the blocks into new rows of the owner-list tables for the
// sink, so that only one fragment is ever held as a document.
//
// What it stores: a register list under the document id (depo_acc_c the
// account code when one is given) and its shareholders under it, in file
// order. The header and the tail go to the callbacks. A failure stops the
// read with one error that names the file, the line and column and, inside a
// shareholder, its ordinal in the file and its shareholder_id/id; the rows
// already given to the sink are the caller's transaction's to undo.
class TReestrOfShareholderReader : public TSAXCommonReader
{
public:
    // The PARTAD version and the order type id every block of a fragment is
    // made with (-1 for a register report's list).
    TReestrOfShareholderReader(TPARTADVersion version, int orderTypeId);
    ~TReestrOfShareholderReader() override;

    // The states of the walk.
    enum TState {
        rsBeforeLists = 0, // before the first register list
        rsInList = 1,      // inside a register list, before or between its shareholders
        rsInRemoved = 2,   // inside a removed shareholder (shareholder_id)
        rsInAdded = 3,     // inside a shareholder
    };

    // The base's hook, as OnElement; inside a shareholder the element also
    // goes into the shareholder's tree.
    void ProcessNode(const QString& name, bool isEnd) override;
    // An element without children of a shareholder goes into its tree.
    void ProcessText(const QString& name, const QString& text) override;
    // A start (isStart) or end of an element that has child elements.
    virtual void OnElement(const QString& name, bool isStart);
    // Forgets the id blocks the counters hold, empties the currency holder,
    // starts in state 0 and reads the file; the sink is flushed at the end.
    void Parse(const QString& fileName) override;
    // A register list's head (its elements before the first shareholder):
    // the new list's id.
    virtual int AddRegisterList(const QString& fragment);
    // A removed shareholder's shareholder_id element: the new shareholder's id.
    virtual int AddDelShareholder(const QString& fragment);
    // A shareholder element: the new shareholder's id.
    virtual int AddShareholder(const QString& fragment);
    // A shareholder read whole from the file is stored from the tree of his
    // elements made as they were read, the tree his text parses into: a
    // million shareholders are not written out as text and parsed again.
    // The two above parse the text, for a shareholder whose elements did not
    // come whole (a file broken around him).

    // The header: the text before the first register list, closed
    // ("...</REGISTER_OF_SHAREHOLDERS>"); the whole file when it has no list.
    std::function<void(const QString& fragment)> OnHeader;
    // The tail: "<REGISTER_OF_SHAREHOLDERS>" and the text after the last
    // register list; the whole file when it has no list.
    std::function<void(const QString& fragment)> OnAddInfo;
    // Called every 500 shareholders with their number so far.
    std::function<void(int shareholders)> OnProgress;

    void SetDocId(int docId) { FDocId = docId; }
    void SetAccountCode(const QString& accountCode) { FAccountCode = accountCode; }
    // Where the rows go; by default a COPY sink of the reader's own.
    void SetSink(TOwnerListRowSink* sink) { FSink = sink; }
    // The calculator the shareholders' account types and units go to.
    void SetCalculator(TAmountCalculator* calculator) { FCalculator = calculator; }

    TState State() const { return FState; }
    // The shareholders (removed and added) stored so far.
    int Shareholders() const { return FStored; }

    // The text of the file's first "version" element at any depth; empty
    // when it has none or cannot be read.
    static QString FileVersionText(const QString& fileName);
    // The PARTAD version the file's "version" names: a version name as it
    // stands, else by its digit, "3" FCDR_13_01, "2" FCDR_12_02, any other
    // FRD_11_01.
    static TPARTADVersion GetFilePartadVersion(const QString& fileName);

protected:
    // Whether a shareholder read whole is stored from the tree built as the
    // file is read. A reader that stores shareholders its own way (through
    // AddShareholder and AddDelShareholder) answers false: it gets each
    // shareholder's text, as the file holds it.
    virtual bool StoresShareholderTrees() const { return true; }
    // " (владелец № n, shareholder_id/id "x")" for the shareholder being read:
    // a reader of its own shareholders names them in its errors the same way.
    QString ShareholderContext(const QString& fragment) const;

private:
    xmlNode* LoadFragment(const QString& fragment);
    // The shareholder of the fragment, from its tree (nullptr: parsed from
    // the fragment).
    int StoreShareholder(const QString& fragment, const xmlNode* root, bool removed);
    // The shareholder's element ended: stored from his tree when it is whole.
    void ShareholderEnded(bool removed);
    void StartTree(const QString& name);
    void DropTree();
    void EnterShareholder(TState state, const QString& name);
    void ForgetText();

    TPARTADVersion FVersion;
    int FOrderTypeId;
    TXMLDocHelper FXml;
    std::unique_ptr<TOwnerListRowSink> FOwnSink;
    TOwnerListRowSink* FSink;
    TAmountCalculator* FCalculator = nullptr;
    TState FState = rsBeforeLists;
    int FDocId = 0;
    QString FAccountCode;
    int FRegisterId = 0;
    int FOrdinal = 0; // of the shareholder being read, in the file
    int FStored = 0;
    bool FHeaderDone = false;
    bool FInsideShareholder = false; // between a shareholder's start and end
    // The tree of the shareholder being read, in FXml's document: what Text
    // holds since the shareholder's start (nullptr when none is made).
    xmlNode* FTreeRoot = nullptr;
    xmlNode* FTreeAt = nullptr; // the element open in it
};
