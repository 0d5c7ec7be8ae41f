/*
 * Turns the XML fragments of a REESTR08 file into owner-list data in one of two ways: the storing
 * reader builds rows and passes them to FSink, the merging one writes into an open TDBOrder62.
 * Both put a declaration before the fragment, load it into FFragment and leave the shareholder's
 * content to a block from MakeShareholderBlock, which the vFRD_07_01 classes override. The storing
 * reader keeps the id of the last register list in FRegisterId, so AddRegisterList has to run
 * before the shareholders of that list.
 */
#include "ownerlists/files/Reestr08Readers.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/Order62Kinds.h"
#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/XmlBlockText.h"
#include "xml/XmlNames.h"

namespace {

const QString kReestr08Declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");

} // namespace

// --- storing ---

TReestrOfShareholderReaderREESTR08::TReestrOfShareholderReaderREESTR08(TPARTADVersion version, int orderTypeId)
    : TReestrOfShareholderReader(version, orderTypeId), FVersion(version), FOrderTypeId(orderTypeId)
{
    // The removed shareholders the base stores go the same way as the lists
    // and the added ones, so that every master row is sent before its rows.
    SetSink(&FSink);
}

TReestrOfShareholderReaderREESTR08::~TReestrOfShareholderReaderREESTR08() = default;

std::unique_ptr<TShareholderBlockREESTR08>
TReestrOfShareholderReaderREESTR08::MakeShareholderBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version) const
{
    return std::make_unique<TShareholderBlockREESTR08>(xml, orderTypeId, version);
}

std::unique_ptr<TShareholderBlockREESTR08> TReestrOfShareholderReaderREESTR08vFRD_07_01::MakeShareholderBlock(
    TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version) const
{
    return std::make_unique<TShareholderBlockREESTR08vFRD_07_01>(xml, orderTypeId, version);
}

int TReestrOfShareholderReaderREESTR08::AddRegisterList(const QString& fragment)
{
    FFragment.LoadFromString(kReestr08Declaration + fragment);
    TOwnerListRows rows;
    TOwnerListRow& row = rows.Add(QStringLiteral("ol_register_list"));
    // Kept in the member, because the shareholders that follow carry it as their link to this
    // list.
    FRegisterId = TXMLBlock::NewId(QStringLiteral("ol_register_id"));
    row.Set(QStringLiteral("ol_register_id"), FRegisterId);
    row.Set(QStringLiteral("doc_id"), FDocId);
    // The default goes in before LoadValue, which puts the file's own category over it; the other
    // way round a list would end as ADD whatever the file says.
    row.Set(QStringLiteral("register_list_category"), QStringLiteral("ADD"));
    TXMLBlock::LoadValue(row, FFragment.Root(), QStringLiteral("register_list_category"),
                         QStringLiteral("register_list_category"), rkMax, 3);
    rows.PutInto(FSink);
    return FRegisterId;
}

int TReestrOfShareholderReaderREESTR08::AddShareholder(const QString& fragment)
{
    try {
        FFragment.LoadFromString(kReestr08Declaration + fragment);
        // The id is drawn before the block runs, since the block is given it along with the master
        // row.
        const int id = TXMLBlock::NewId(QStringLiteral("ol_shareholder_id"));
        TOwnerListRows rows;
        TOwnerListRow& shareholder = rows.Add(QStringLiteral("ol_shareholders"));
        shareholder.Set(QStringLiteral("ol_register_id"), FRegisterId);
        shareholder.Set(QStringLiteral("ol_shareholder_id"), id);
        // The reference to the master row stays in use while the block works on rows, so this
        // relies on rows keeping its elements in place as it grows.
        MakeShareholderBlock(&FFragment, FOrderTypeId, FVersion)->Load(FFragment.Root(), id, shareholder, rows);
        // Nothing of a refused shareholder is sent: his rows go together.
        rows.PutInto(FSink);
        return id;
    } catch (const std::exception& e) {
        // In a list of thousands the user is told which owner to mend.
        const auto* own = dynamic_cast<const Exception*>(&e);
        // The error leaves as a plain Exception whatever class it had; only its text is kept, with
        // the shareholder's context added.
        throw Exception((own ? own->message() : QString::fromUtf8(e.what())) + ShareholderContext(fragment));
    }
}

// --- merging ---

TReestrOfShareholderImporterREESTR08::TReestrOfShareholderImporterREESTR08(TPARTADVersion version, int orderTypeId,
                                                                           TDBOrder62& order)
    : TReestrOfShareholderReader(version, orderTypeId), FVersion(version), FOrderTypeId(orderTypeId), FOrder(order)
{
}

TReestrOfShareholderImporterREESTR08::~TReestrOfShareholderImporterREESTR08() = default;

std::unique_ptr<TShareholderBlockREESTR08>
TReestrOfShareholderImporterREESTR08::MakeShareholderBlock(TXMLDocHelper* xml, int orderTypeId,
                                                           TPARTADVersion version) const
{
    return std::make_unique<TShareholderBlockREESTR08>(xml, orderTypeId, version);
}

std::unique_ptr<TShareholderBlockREESTR08> TReestrOfShareholderImporterREESTR08vFRD_07_01::MakeShareholderBlock(
    TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version) const
{
    return std::make_unique<TShareholderBlockREESTR08vFRD_07_01>(xml, orderTypeId, version);
}

int TReestrOfShareholderImporterREESTR08::AddRegisterList(const QString& fragment)
{
    TDataSet& lists = FOrder.tblRegisterList();
    // Three register_list elements merged into an empty owner list thus make one list, from the
    // first; the other two return -1.
    if (!lists.IsEmpty())
        return -1;
    FFragment.LoadFromString(kReestr08Declaration + fragment);
    TRegisterListCategory category =
        StrToRegisterListCategory(NodeText(ChildNamed(FFragment.Root(), QStringLiteral("register_list_category"))).trimmed());
    // A text that stands for no known category counts as ADD.
    if (category == rlcUnknown)
        category = rlcAdd;
    FOrder.AddRegisterList(category);
    // Relies on the new list being the current row after FOrder.AddRegisterList.
    return lists.FieldByName(QStringLiteral("ol_register_id")).AsInteger();
}

// The fragment is not read: the caller is only told that a deletion was passed over, and -1 says
// that no row was made.
int TReestrOfShareholderImporterREESTR08::AddDelShareholder(const QString&)
{
    if (OnDeletedShareholder)
        OnDeletedShareholder();
    return -1;
}

int TReestrOfShareholderImporterREESTR08::AddShareholder(const QString& fragment)
{
    // A file whose shareholders come before any register list still has
    // them go into a list.
    if (FOrder.tblRegisterList().IsEmpty())
        AddRegisterList(QStringLiteral("<register_list/>"));
    TDataSet& holders = FOrder.tblShareholders();
    // The row is made before the fragment is parsed, so even a parsing error has to take it away
    // again in the handler below.
    FOrder.AddShareholder(scAdd, false);
    // Read at once, while the new row is current; the handler finds the row by this id later.
    const int id = holders.FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
    try {
        FFragment.LoadFromString(kReestr08Declaration + fragment);
        MakeShareholderBlock(&FFragment, FOrderTypeId, FVersion)->Read(FFragment.Root(), id, FOrder, AddMissingRests);
    } catch (...) {
        // A row still being inserted only needs cancelling. One already posted is looked up first,
        // because DeleteShareholder takes no id and works on the current row.
        if (holders.State() == dsInsert)
            holders.Cancel();
        else if (holders.Locate(QStringLiteral("ol_shareholder_id"), id))
            FOrder.DeleteShareholder();
        // In a list of thousands the user is told which owner to mend; the
        // error keeps its class, by which the editor knows a security mismatch.
        try {
            // Rethrowing inside the handler sorts the error by type. Catching by reference changes
            // the message of the same object, and the bare throw passes that object on without
            // slicing it.
            throw;
        } catch (Exception& e) {
            e.SetMessage(e.message() + ShareholderContext(fragment));
            throw;
        } catch (const std::exception& e) {
            throw Exception(QString::fromUtf8(e.what()) + ShareholderContext(fragment));
        }
    }
    // Reached only after a successful read, so a refused shareholder is not reported as added.
    if (OnShareholderAdded)
        OnShareholderAdded();
    return id;
}
