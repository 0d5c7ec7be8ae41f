/*
 * Keeps the fixed table of unloader rows and builds the one registry of the process from it. The
 * rows become registrations on first use; some carry their factory already, the others wait for a
 * hook. FillUnloaderHook stores factories under a hook's name, and RegisterUnloaders merges them
 * into a copy of the table and makes the collection that UnloaderCollection hands out. Hooks have
 * to be filled before the first call of either of these two, since a later fill raises. One mutex
 * guards the stored hooks and the making of the collection.
 */
#include "unloaders/UnloaderTable.h"

#include "core/Exceptions.h"
#include "unloaders/batch/BatchOrderUnloaders.h"
#include "unloaders/creditdeals/CrediFormUnloaders.h"
#include "unloaders/creditdeals/CrediLetterUnloader.h"
#include "unloaders/creditdeals/CrediMarkUnloader.h"
#include "unloaders/creditdeals/DealsInfoUnloader.h"
#include "unloaders/iso/AC023Unloader.h"
#include "unloaders/iso/CA332Unloader.h"
#include "unloaders/iso/CA334Unloader.h"
#include "unloaders/iso/GF652Unloader.h"
#include "unloaders/registrar/FreeFormatMessageUnloaders.h"
#include "unloaders/registrar/REESTR01vFRCI_08_02Unloder.h"
#include "unloaders/registrar/REESTR02vFRCI_08_02Unloder.h"
#include "unloaders/registrar/ReestrDeliveryUnloaders.h"
#include "unloaders/registrar/ReestrDeliveryUnloadersV2.h"
#include "unloaders/registrar/ReestrInstructionV02Unloaders.h"
#include "unloaders/registrar/StatusProcessingAdvice.h"
#include "unloaders/transit/FKOTCHUnloader.h"
#include "unloaders/transit/TranzitDocAgrSellUnloaders.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace {

// One hook for rows 18 to 21, so it takes exactly four factories, in that order.
const char* const FMQHook = "RegisterFMQUnloaders";
// One hook for the ten rows 30 to 39, whose factories come in a single call.
const char* const RpzHook = "RegisterRpzUnloaders";
const char* const OwnClass = "";       // a row of this library
// A marker that never reaches a registration: MakeTable puts the class name in its place. Row 15
// is therefore filled under the hook name TORDER62v1Unloader, with a single factory.
const char* const OwnHook = "(class)"; // a single-row hook named by its class

// A registration written with literals and function pointers, so that the whole table fits one
// initializer. The members are set by position, which makes their order the column order of Rows.
struct TRowData
{
    // Written by hand to match the row's place. The collection keeps the table's order, so row 1
    // is Items(0) and row 75 is Items(74).
    int no;
    const char* className;
    const char* docType;
    // Kept as text, because values such as FRD_07_01 are no numbers. As texts "2" of row 16 and
    // "2.0" of row 25 differ.
    const char* version;
    // Places not given are filled with zero: {365, 373} is held as 365, 373, 0. A fourth id needs
    // a larger array.
    std::array<int, 3> ids; // 0 ends the list
    // Tells apart rows with the same root element and version: rows 70 and 71 are both "Batch" of
    // version "1", with the codes 94 and 97.
    const char* formCode;
    bool versionInRootAttr;
    const char* hook;
    // nullptr in the rows that name a hook; TUnloaderHooks::Apply sets it in a copy of the table.
    TUnloaderFactory factory;
};

// The order of the rows matters twice. A lookup keeps the last row that accepts its key, so moving
// a row can change which class answers; and the factories of a shared hook are dealt out from top
// to bottom, so a row added among them needs its factory at the same place in the list given to
// FillUnloaderHook. An id does not identify a row by itself: 373 stands in rows 30 and 33.
const TRowData Rows[] = {
    {1, "TREESTR01Unloder", "INSTRUCTION_TO_DELIVER", "2", {126}, "", true, OwnClass, MakeUnloader<TREESTR01Unloder>},
    {2, "TREESTR02Unloder", "REQUEST_FOR_STATEMENT", "2", {127}, "", true, OwnClass, MakeUnloader<TREESTR02Unloder>},
    {3, "TREESTR02v1_1Unloder", "REQUEST_FOR_STATEMENT", "1.1", {140}, "", false, OwnClass, MakeUnloader<TREESTR02v1_1Unloder>},
    {4, "TREESTR01v1_1Unloder", "INSTRUCTION_TO_DELIVER", "1.1", {139}, "", false, OwnClass, MakeUnloader<TREESTR01v1_1Unloder>},
    {5, "TREESTR02v1_2Unloder", "REQUEST_FOR_STATEMENT", "1.2", {140}, "", false, OwnClass, MakeUnloader<TREESTR02v1_2Unloder>},
    {6, "TREESTR01v1_2Unloder", "INSTRUCTION_TO_DELIVER", "1.2", {139}, "", false, OwnClass, MakeUnloader<TREESTR01v1_2Unloder>},
    {7, "TREESTR02v2_0Unloder", "REQUEST_FOR_STATEMENT", "2.0", {140}, "", false, OwnClass, MakeUnloader<TREESTR02v2_0Unloder>},
    {8, "TREESTR01v2_0Unloder", "INSTRUCTION_TO_DELIVER", "2.0", {139}, "", false, OwnClass, MakeUnloader<TREESTR01v2_0Unloder>},
    {9, "TTranzitDocAgrSellRuUnloader", "TRANZIT_DOC_AGR_SELL", "1", {86}, "", false, OwnClass, MakeUnloader<TTranzitDocAgrSellRuUnloader>},
    {10, "TTranzitDocAgrSellCuUnloader", "TRANZIT_DOC_AGR_SELL", "1", {87}, "", false, OwnClass, MakeUnloader<TTranzitDocAgrSellCuUnloader>},
    {11, "TREESTR02vFRD_07_01Unloder", "REQUEST_FOR_STATEMENT", "FRD_07_01", {140}, "", false, OwnClass, MakeUnloader<TREESTR02vFRD_07_01Unloder>},
    {12, "TREESTR01vFRD_07_01Unloder", "INSTRUCTION_TO_DELIVER", "FRD_07_01", {139}, "", false, OwnClass, MakeUnloader<TREESTR01vFRD_07_01Unloder>},
    {13, "TREESTR01vFRCI_08_02Unloder", "INSTRUCTION_TO_DELIVER", "FRCI_08_02", {139}, "", false, OwnClass, MakeUnloader<TREESTR01vFRCI_08_02Unloder>},
    {14, "TREESTR02vFRCI_08_02Unloder", "REQUEST_FOR_STATEMENT", "FRCI_08_02", {140}, "", false, OwnClass, MakeUnloader<TREESTR02vFRCI_08_02Unloder>},
    {15, "TORDER62v1Unloader", "REGISTER_OF_SHAREHOLDERS", "1.0", {146}, "", false, OwnHook, nullptr},
    {16, "TORDER62v2Unloader", "REGISTER_OF_SHAREHOLDERS", "2", {501}, "", false, OwnHook, nullptr},
    {17, "TORDER62v3Unloader", "REGISTER_OF_SHAREHOLDERS", "3", {503}, "", false, OwnHook, nullptr},
    {18, "TFMQ01Unloader", "MODIFICATION_CLIENT_OR_ACCOUNT_DTLS_DEPO", "1.2", {301}, "", false, FMQHook, nullptr},
    {19, "TFMQ02Unloader", "REQUEST_FOR_STATEMENT_DEPO", "1.2", {302}, "", false, FMQHook, nullptr},
    {20, "TFMQ03Unloader", "INSTRUCTION_TO_DELIVER_DEPO", "1.2", {303}, "", false, FMQHook, nullptr},
    {21, "TFMQ04Unloader", "INSTRUCTION_TO_RECEIVE_DEPO", "1.2", {304}, "", false, FMQHook, nullptr},
    {22, "TCrediLetterUnloader", "CREDI_LETTER", "1.0", {311}, "", false, OwnClass, MakeUnloader<TCrediLetterUnloader>},
    {23, "TDealsInfoUnloader", "DEALS_INFO", "1.0", {321}, "", false, OwnClass, MakeUnloader<TDealsInfoUnloader>},
    {24, "TCrediFormUnloader", "CREDI_FORM", "1.0", {323}, "", false, OwnClass, MakeUnloader<TCrediFormUnloader>},
    {25, "TREESTR08v2_0Unloder", "REGISTER_OF_SHAREHOLDERS", "2.0", {335}, "", false, OwnHook, nullptr},
    {26, "TREESTR08vFRD_07_01Unloder", "REGISTER_OF_SHAREHOLDERS", "FRD_07_01", {335}, "", false, OwnHook, nullptr},
    {27, "TREESTR01vFRD_11_01Unloder", "INSTRUCTION_TO_DELIVER", "FRD_11_01", {139}, "", false, OwnClass, MakeUnloader<TREESTR01vFRD_11_01Unloder>},
    {28, "TREESTR02vFRD_11_01Unloder", "REQUEST_FOR_STATEMENT", "FRD_11_01", {140}, "", false, OwnClass, MakeUnloader<TREESTR02vFRD_11_01Unloder>},
    {29, "TREESTR08vFRD_11_01Unloder", "REGISTER_OF_SHAREHOLDERS", "FRD_11_01", {335}, "", false, OwnHook, nullptr},
    {30, "TrpzRF002Unloader", "MA_REG_REQUEST", "1.0", {355, 356, 373}, "", false, RpzHook, nullptr},
    {31, "TrpzRF003Unloader", "REPO_REG_REQUEST", "1.0", {357, 358, 380}, "", false, RpzHook, nullptr},
    {32, "TrpzRF004Unloader", "SWAPCURRENCY_REG_REQUEST", "1.0", {359, 360, 382}, "", false, RpzHook, nullptr},
    {33, "TrpzRF006Unloader", "CLT_MA_TRADE_STATUS_ADVICE", "1.0", {365, 373}, "", false, RpzHook, nullptr},
    {34, "TrpzRF007Unloader", "MA_TRADE_STATEMENT_REQUEST", "1.0", {366}, "", false, RpzHook, nullptr},
    {35, "TrpzRF008Unloader", "REPO_MOD_REQUEST", "1.0", {361, 362, 381}, "", false, RpzHook, nullptr},
    {36, "TrpzRF009Unloader", "SWAPCURRENCY_MOD_REQUEST", "1.0", {363, 364, 383}, "", false, RpzHook, nullptr},
    {37, "TrpzRF010Unloader", "CLEAR_OFF_MARKET", "1.0", {377, 378, 384}, "", false, RpzHook, nullptr},
    {38, "TrpzRF014Unloader", "CONTRACT_INFORMATION_LIST", "1.0", {385, 386, 387}, "", false, RpzHook, nullptr},
    {39, "TrpzRS003Unloader", "STATUS_ADVICE", "1.0", {367}, "", false, RpzHook, nullptr},
    {40, "TCrediMarkUnloader", "CREDI_MARK", "2.0", {397}, "", false, OwnClass, MakeUnloader<TCrediMarkUnloader>},
    {41, "TCrediFormUnloader_v2_0", "CREDI_FORM", "2.0", {323}, "", false, OwnClass, MakeUnloader<TCrediFormUnloader_v2_0>},
    {42, "TCrediLetterUnloader_v2_0", "CREDI_LETTER", "2.0", {311}, "", false, OwnClass, MakeUnloader<TCrediLetterUnloader_v2_0>},
    {43, "TREESTR10vFRD_07_01Unloder", "STATUS_PROCESSING_ADVICE", "FRD_07_01", {411}, "", false, OwnClass, MakeUnloader<TREESTR10vFRD_07_01Unloder>},
    {44, "TREESTR10vFRD_11_01Unloder", "STATUS_PROCESSING_ADVICE", "FRD_11_01", {411}, "", false, OwnClass, MakeUnloader<TREESTR10vFRD_11_01Unloder>},
    {45, "TREESTR10vFCDR_12_01Unloder", "STATUS_PROCESSING_ADVICE", "FCDR_2012_01", {411}, "", false, OwnClass, MakeUnloader<TREESTR10vFCDR_12_01Unloder>},
    {46, "TREESTR01vFCDR_12_01Unloder", "INSTRUCTION_TO_DELIVER", "FCDR_2012_01", {139}, "", false, OwnClass, MakeUnloader<TREESTR01vFCDR_12_01Unloder>},
    {47, "TREESTR02vFCDR_12_01Unloder", "REQUEST_FOR_STATEMENT", "FCDR_2012_01", {140}, "", false, OwnClass, MakeUnloader<TREESTR02vFCDR_12_01Unloder>},
    {48, "TREESTR08vFCDR_12_01Unloder", "REGISTER_OF_SHAREHOLDERS", "FCDR_2012_01", {335}, "", false, OwnHook, nullptr},
    {49, "TReestr20vFCDR_12_01Unloader", "FREE_FORMAT_MESSAGE_V02", "FCDR_2012_01", {409}, "", false, OwnClass, MakeUnloader<TReestr20vFCDR_12_01Unloader>},
    {50, "TREESTR10vFCDR_12_02Unloder", "STATUS_PROCESSING_ADVICE", "FCDR_12_02", {411}, "", false, OwnClass, MakeUnloader<TREESTR10vFCDR_12_02Unloder>},
    {51, "TREESTR02vFCDR_12_02Unloder", "REQUEST_FOR_STATEMENT", "FCDR_12_02", {140}, "", false, OwnClass, MakeUnloader<TREESTR02vFCDR_12_02Unloder>},
    {52, "TREESTR01vFCDR_12_02Unloder", "INSTRUCTION_TO_DELIVER", "FCDR_12_02", {139}, "", false, OwnClass, MakeUnloader<TREESTR01vFCDR_12_02Unloder>},
    {53, "TREESTR08vFCDR_12_02Unloder", "REGISTER_OF_SHAREHOLDERS", "FCDR_12_02", {335}, "", false, OwnHook, nullptr},
    {54, "T4REESTR39vFCDR_12_02Unloder", "INSTRUCTION_TO_DELIVER_V02", "FCDR_12_02", {600}, "", false, OwnClass, MakeUnloader<T4REESTR39vFCDR_12_02Unloder>},
    {55, "TReestr20vFCDR_12_02Unloader", "FREE_FORMAT_MESSAGE_V02", "FCDR_12_02", {409}, "", false, OwnClass, MakeUnloader<TReestr20vFCDR_12_02Unloader>},
    {56, "T4REESTR39vFCDR_13_01Unloder", "INSTRUCTION_TO_DELIVER_V02", "FCDR_13_01", {600}, "", false, OwnClass, MakeUnloader<T4REESTR39vFCDR_13_01Unloder>},
    {57, "TREESTR10vFCDR_13_01Unloder", "STATUS_PROCESSING_ADVICE", "FCDR_13_01", {411}, "", false, OwnClass, MakeUnloader<TREESTR10vFCDR_13_01Unloder>},
    {58, "TREESTR02vFCDR_13_01Unloder", "REQUEST_FOR_STATEMENT", "FCDR_13_01", {140}, "", false, OwnClass, MakeUnloader<TREESTR02vFCDR_13_01Unloder>},
    {59, "TREESTR01vFCDR_13_01Unloder", "INSTRUCTION_TO_DELIVER", "FCDR_13_01", {139}, "", false, OwnClass, MakeUnloader<TREESTR01vFCDR_13_01Unloder>},
    {60, "TREESTR08vFCDR_13_01Unloder", "REGISTER_OF_SHAREHOLDERS", "FCDR_13_01", {335}, "", false, OwnHook, nullptr},
    {61, "TReestr20vFCDR_13_01Unloader", "FREE_FORMAT_MESSAGE_V02", "FCDR_13_01", {409}, "", false, OwnClass, MakeUnloader<TReestr20vFCDR_13_01Unloader>},
    {62, "T4REESTR39vFCDR_17_02Unloder", "INSTRUCTION_TO_DELIVER_V02", "FCDR_17_02", {600}, "", false, OwnClass, MakeUnloader<T4REESTR39vFCDR_17_02Unloder>},
    {63, "TREESTR10vFCDR_17_02Unloder", "STATUS_PROCESSING_ADVICE", "FCDR_17_02", {411}, "", false, OwnClass, MakeUnloader<TREESTR10vFCDR_17_02Unloder>},
    {64, "TREESTR02vFCDR_17_02Unloder", "REQUEST_FOR_STATEMENT", "FCDR_17_02", {140}, "", false, OwnClass, MakeUnloader<TREESTR02vFCDR_17_02Unloder>},
    {65, "TREESTR01vFCDR_17_02Unloder", "INSTRUCTION_TO_DELIVER", "FCDR_17_02", {139}, "", false, OwnClass, MakeUnloader<TREESTR01vFCDR_17_02Unloder>},
    {66, "TReestr20vFCDR_17_02Unloader", "FREE_FORMAT_MESSAGE_V02", "FCDR_17_02", {409}, "", false, OwnClass, MakeUnloader<TReestr20vFCDR_17_02Unloader>},
    {67, "T4FKOTCHUnloader", "SPCEX_DOC", "2.0", {605}, "", false, OwnClass, MakeUnloader<T4FKOTCHUnloader>},
    {68, "TGF652Unloader", "GF652", "1", {214}, "GF652", false, OwnClass, MakeUnloader<TGF652Unloader>},
    {69, "TOrder18PAR2Unloader", "Batch", "2", {192}, "18/PAR", false, OwnClass, MakeUnloader<TOrder18PAR2Unloader>},
    {70, "TOrder94Unloader", "Batch", "1", {168}, "94", false, OwnClass, MakeUnloader<TOrder94Unloader>},
    {71, "TOrder97Unloader", "Batch", "1", {513}, "97", false, OwnClass, MakeUnloader<TOrder97Unloader>},
    {72, "TOrder63Unloader", "Batch", "2", {533}, "63", false, OwnHook, nullptr},
    {73, "T653Unloader", "CorporateActionInstruction", "1", {247}, "CA332", false, OwnClass, MakeUnloader<T653Unloader>},
    {74, "T653_N_Unloader", "CorporateActionInstruction", "1", {1147}, "CA334", false, OwnClass, MakeUnloader<T653_N_Unloader>},
    {75, "TAC023Unloader", "IdentificationVerificationRequest", "1", {272}, "AC023", false, OwnClass, MakeUnloader<TAC023Unloader>},
};

QVector<TUnloaderRegistration> MakeTable()
{
    QVector<TUnloaderRegistration> table;
    for (const TRowData& row : Rows) {
        TUnloaderRegistration registration;
        registration.No = row.no;
        registration.ClassName = QLatin1String(row.className);
        registration.DocType = QLatin1String(row.docType);
        registration.Version = QLatin1String(row.version);
        // Drops the filler, so {126} gives a list of one id and not 126, 0, 0.
        for (int id : row.ids)
            if (id != 0)
                registration.OrderDescIds << id;
        registration.FormCode = QLatin1String(row.formCode);
        registration.VersionInRootAttr = row.versionInRootAttr;
        // Still nullptr here for a row that waits for its hook, so this table alone does not tell
        // which rows will work.
        registration.Factory = row.factory;
        // Compares the pointers and not the texts, so a row has to use the OwnHook constant
        // itself; a literal spelled the same need not be equal to it.
        registration.Hook = row.hook == OwnHook ? registration.ClassName : QLatin1String(row.hook);
        table << registration;
    }
    return table;
}

// Not recursive, and held while the collection's constructor runs the factories to make its
// probes. An unloader's constructor must therefore not call FillUnloaderHook, RegisterUnloaders or
// UnloaderCollection, which would lock it again.
std::mutex g_mutex;
// Takes effect only through RegisterUnloaders, which copies the factories into the registry's
// rows.
TUnloaderHooks g_hooks;
// Empty until the first RegisterUnloaders that succeeds, and not replaced afterwards.
std::unique_ptr<TUnloaderCollection> g_collection;

} // namespace

const QVector<TUnloaderRegistration>& UnloaderRegistrationTable()
{
    // C++ initializes a local static once even when several threads arrive together, so this needs
    // no lock and can be called while g_mutex is held.
    static const QVector<TUnloaderRegistration> table = MakeTable();
    return table;
}

void TUnloaderHooks::Fill(const QString& hook, const QVector<TUnloaderFactory>& factories)
{
    // Counts the rows waiting for this hook. An empty name counts none, so the rows that name no
    // hook cannot be filled by passing one.
    int rows = 0;
    for (const TUnloaderRegistration& registration : UnloaderRegistrationTable())
        rows += registration.Hook == hook && !hook.isEmpty() ? 1 : 0;
    // Raises for an unknown name as well as for a wrong number of factories: RegisterFMQUnloaders
    // with three factories fails, as four rows carry it. Apply relies on this equality when it
    // deals the factories out.
    if (rows == 0 || rows != factories.size())
        throw EAssertionFailed(QStringLiteral("Ловушка реестра выгрузчиков «%1»: строк %2, передано фабрик %3")
                                   .arg(hook)
                                   .arg(rows)
                                   .arg(factories.size()));
    // A second fill of the same hook replaces the first list.
    m_fills[hook] = factories;
}

// The table is taken by value, so the factories go into a copy. UnloaderRegistrationTable() keeps
// showing nullptr for hook rows even after the registry is made; the filled rows are seen through
// the collection's Items().
QVector<TUnloaderRegistration> TUnloaderHooks::Apply(QVector<TUnloaderRegistration> table) const
{
    // How many factories of each hook have been dealt out; a name seen for the first time starts
    // at 0.
    std::map<QString, int> used;
    for (TUnloaderRegistration& registration : table) {
        // The rows of one hook take its factories in turn: for RegisterFMQUnloaders row 18 gets
        // factory 0 and row 21 gets factory 3. A hook that was not filled leaves its rows as they
        // are. The table passed must not hold more rows of a hook than the registration table,
        // against which Fill checked the count.
        const auto fill = m_fills.find(registration.Hook);
        if (!registration.Hook.isEmpty() && fill != m_fills.end())
            registration.Factory = fill->second.at(used[registration.Hook]++);
    }
    return table;
}

void FillUnloaderHook(const QString& hook, const QVector<TUnloaderFactory>& factories)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    // The registry copies the factories when it is made, so a later fill would change nothing in
    // it; raising makes the wrong order of start-up visible. A mere call of UnloaderCollection()
    // makes the registry too and closes the hooks.
    if (g_collection)
        throw EAssertionFailed(
            QStringLiteral("Ловушка реестра выгрузчиков «%1» заполняется после создания реестра").arg(hook));
    g_hooks.Fill(hook, factories);
}

void RegisterUnloaders()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    // Later calls find the collection and do nothing. If a factory raises while the probes are
    // made, the pointer stays empty and the next call starts over.
    if (!g_collection)
        g_collection = std::make_unique<TUnloaderCollection>(g_hooks.Apply(UnloaderRegistrationTable()));
}

const TUnloaderCollection& UnloaderCollection()
{
    // Makes the registry on demand, so a caller need not have called RegisterUnloaders itself.
    RegisterUnloaders();
    // Read without the lock: the call above has locked and released the mutex, so this thread sees
    // the finished collection, and the pointer does not change after that. The reference can be
    // kept while the process runs.
    return *g_collection;
}
