/*
 * Holds the fixed layout of the main window's menus, the "create" drop-down and the tool bars as
 * constant tables, and hands each table out by reference through one getter. There is no logic
 * here: the order of the rows and of the entries in a row is the order a reader of the tables
 * gets. Actions are referred to by name only, so a misspelt name still compiles. The tables are
 * filled during static initialisation, so the getters must not be called from another source
 * file's static initialiser, which may run earlier.
 */
#include "mainwindow/actions/MenuLayout.h"

namespace {

// A "~" belongs to the entry and not to the action: "~acHelpContent" is hidden in the Help menu,
// while the same action stands without the mark in tbDocument. The mark is part of the string, so
// it has to be taken off before the name is looked up. The "Создать" entry of mnuDocuments must
// stay equal to kCreateSubmenu, or it would read as an action's name.
const std::vector<TMenuLayout> kMenus = {
    {"mnuFile", "Файл", true,
     {"acNewMainView", "-", "acReceiveDocs", "acSendDoc", "-", "acRepeatedSending", "acSendRequest",
      "acSendSupportInfo", "-", "acAutoExportImport", "acStartStopOnlineMode", "-", "acPrintDoc", "acPreviewDoc", "-",
      "acExit"}},
    {"mnuDocuments", "Документы", true,
     {"Создать", "acOpenDoc", "-", "acCopyToNewDoc", "-", "acSyntaxCheck", "acRecheckDocumentList", "acCheckInnerSign",
      "acEditDone", "acCheckDone", "acSignDoc", "-", "acConfirmExec", "acConfirmNotExec", "-", "acReportToOrder",
      "acIsoTranzitToIsoTranzitAdmi", "acMarkAsPrinted", "acMarkAsnotPrinted", "acMarkDocumentRead",
      "acMarkDocumentUnRead", "-", "acProcessingDone", "acRollback", "-", "acSaveToFile", "acLoadFromFile",
      "acLoadFromRTS", "-", "acMoveToArchive", "acArchiveAllProccessedDocs", "acUndoArchive", "-", "acDeleteDoc",
      "acEraseDoc", "acUndoDeletetion", "-", "acCustomizeGrid", "-", "acCancelOrder", "acAcceptDepo", "acCancelDepo",
      "-", "acProcessPostmanOrderPackage", "acExportToXML"}},
    {"mnuDirectories", "Справочники", true,
     {"acDirClients", "acDirEntrustors", "acDirTrztContragents", "acDirOwnerList", "acDirContragents", "-",
      "acTrztAgreement", "acBankProps", "acKVB_BankProp", "acDirTransform", "-", "acDirDeponents", "acDirSecurity",
      "acDirRegistrators", "acDirIssuers", "acDirCurrencies", "acDirCountries", "acDirRegions",
      "acDirDistributionCenters", "acIntermediaries", "-", "acDirBases", "acDirPeriods", "-", "acUpdateDictionaries",
      "acDirXSDTemplates"}},
    {"mnuCrypto", "Крипто", true,
     {"acCryptoInit", "acShowCryptoSessions", "-", "acSignFile", "acCheckFileSign", "-", "acAttachSign",
      "acDetachSign", "-", "acEncryptFile", "acDecryptFile", "-", "acCryptoKeyDict", "~acCryptoParams"}},
    {"mnuAdministration", "Администрирование", true,
     {"acGroupList", "acUserList", "acPermissions", "acShowActiveUserList", "-", "acShowLockList", "acSystemMessages",
      "acDeliveryEvents", "acAdmActions", "-", "acCompactDatabase", "acMigrateToSQL", "acArchiveData", "-",
      "acProgramProps"}},
    {"mnuOnline", "On-line", true, {"~acSecurityRemains", "acInfoAssetsRepo", "acGetDepoClients"}},
    {"mnuWindow", "Окно", false, {"acWindowTileVertical", "acWindowTileHorizontal", "acWindowMinimizeAll"}},
    {"mnuHelp", "Справка", true,
     {"~acHelpContent", "acHelpUserGuide", "acHelpDirectories", "acHelpCorpActions", "acHelpInstall", "-",
      "acKVBSite", "-", "acHelpAbout"}},
};

// Kept apart from kMenus because it serves twice: as the drop-down itself and as the submenu that
// the "Создать" entry of mnuDocuments stands for. A change here therefore reaches both places.
const TMenuLayout kCreateMenu = {
    "ppm_New", "Создать", true,
    {"acCreateNewOrder", "acCreateNewDirection", "acCreateNewAsAdvice", "acCreateNewFile", "acCreateNewPattern", "-",
     "acCreateRepoDeal", "acCreateCrediForm", "acCreateDealsInfo", "acCreateCrediMark", "-", "acCreateNewReestrOrder",
     "acCreateRegMessage", "acCreateNewVotingDoc", "acCreateNewReestrOrderRCI", "acCreateNewTranzitFile",
     "acCreateCurrencyControl", "acCreateNewFMQDoc", "-", "acCreateNewExtractForFK", "-", "acCreateAnketaFATCA", "-",
     "caCreateTaxDisclosureOrder", "caCreateIdentVerifRequest"}};

// The last three bars have visible set to false and hold one action each.
const std::vector<TMenuLayout> kToolBars = {
    {"tbSystem", "Системная панель", true, {"acSendDoc", "acReceiveDocs", "-", "acViewFilters", "acViewPreview"}},
    {"tbDocument", "Документы", true,
     {"acCreateDoc", "acOpenDoc", "acPrintDoc", "acPreviewDoc", "-", "acDeleteDoc", "acMoveToArchive", "-",
      "acSyntaxCheck", "-", "acProcessingDone", "acEditDone", "acCheckDone", "acSignDoc", "-", "acReportToOrder",
      "acIsoTranzitToIsoTranzitAdmi", "acMarkAsPrinted", "acMarkAsnotPrinted", "acMarkDocumentRead",
      "acMarkDocumentUnRead", "acSendAdviceRegister", "-", "acHelpContent"}},
    {"tb5cbrotch", "5CBROTCH", false, {"acRdNonPaymentReport"}},
    {"tb5RESTR10", "5RESTR09", false, {"acCreate5Restr10"}},
    {"tbOrder653", "CA313", false, {"acCreateOrder653"}},
};

} // namespace

// The reference stays valid until the program ends, so callers may keep it and pointers into it.
const std::vector<TMenuLayout>& MainMenus()
{
    return kMenus;
}

const TMenuLayout& CreateMenu()
{
    return kCreateMenu;
}

const std::vector<TMenuLayout>& MainToolBars()
{
    return kToolBars;
}
