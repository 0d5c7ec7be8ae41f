#pragma once

#include "core/text/Bcd.h"

#include <QString>

#include <functional>
#include <vector>

// The registered owner list that a register report of the depository carries
// as "shareholders.xml" (the owner-list exchange file, root
// REGISTER_OF_SHAREHOLDERS), loaded into the register lists of a corporate
// action for one depo account, with the sums of the owners' quantities
// written into the corporate action's open rests.

// Sums of the owners' quantities per security while a register file is read.
class TAmountCalculator
{
public:
    struct TItem
    {
        QString securityCode;
        TBcd total;
        TBcd holdersSum;  // account types 01, 03 and 04
        TBcd nomineesSum; // account types 02 and 07

        // Adds the amount to the total, and to the holders' or the nominees'
        // sum by the account type; other types count in the total only.
        void AddAmount(const TBcd& amount, const QString& accountType);
    };

    // What the next units belong to: the security of the balance being read
    // and the account type of the shareholder being read.
    void SetSecurityCode(const QString& code) { FSecurityCode = code; }
    void SetAccountType(const QString& type) { FAccountType = type; }
    // Adds the units (a number text with "." or ",") to the current security;
    // a text that is not a number raises EConvertError.
    void AddUnits(const QString& units);
    // The item of the security (case ignored); nullptr when none.
    const TItem* FindItem(const QString& securityCode) const;
    // Writes the sums into the open rests (type '5') of the corporate action
    // for the account: total, holders' and nominees' sums and the difference of
    // the declared rest (type '1') of the same security and account less the
    // total; a security without owners in the file gets zeros and the whole rest
    // as the difference.
    void ApplyToCorpActionRests(int corpActionId, const QString& accountCode) const;

private:
    std::vector<TItem> FItems;
    QString FSecurityCode;
    QString FAccountType;
};

// Called with the number of shareholders loaded so far while a big list loads.
using TRegisterLoadProgress = std::function<void(int shareholders)>;

// Loads folder/"shareholders.xml", when the folder has one, into the corporate
// action with the reference for the account, in one transaction: the
// account's earlier register lists of the corporate action's document go, the
// file's lists come with depo_acc_c the account, and the open rests get the
// sums. markAccount then removes the account's CALC_ACC mark (the list no
// longer waits to be loaded). No corporate action with the reference raises
// "Корпоративное действие, имеющее референс КД(КВБ) [<reference>] не найдено."
// and changes nothing; any failure rolls everything back and is raised again.
void ImportShareholdersXml(const QString& folder, const QString& reference, bool markAccount,
                           const QString& accountCode, const TRegisterLoadProgress& progress = {});

// Loads the registered lists of a corporate action from its register reports:
// for every account marked CALC_ACC on the corporate action's document, the
// newest report among those answering its owner-list orders, of a form that
// carries the registered list, is unpacked into a folder of its own under the
// temporary folder (deleted afterwards, also on failure) and imported with
// ImportShareholdersXml, which removes the mark; a report without a file is
// passed over. Each account is imported in its own transaction; the first
// failing account ends the run with its error, those before it stay imported.
void LoadRegisterListsFromReports(int corpActionId);
