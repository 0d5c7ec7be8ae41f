#pragma once

// The permission keys the program checks (column code of s_permissions), and
// the document categories the main window checks before creating documents
// (column code of doc_categories).
namespace PermissionKey {
inline constexpr char AdmActView[] = "ADMACTVIEW";           // opening the administrator journal
inline constexpr char AgremText[] = "AGREMTEXT";             // editing the text of a general agreement
inline constexpr char Archive[] = "ARCHIVE";                 // moving documents to the archive
inline constexpr char ChangeUsers[] = "CHANGEUSERS";         // the user and group lists
inline constexpr char Compact[] = "COMPACT";                 // compacting the database
inline constexpr char Create[] = "CREATE";                   // every creating operation
inline constexpr char Delete[] = "DELETE";                   // marking documents deleted
inline constexpr char DoAgree[] = "DOAGREE";                 // concluding an agreement
inline constexpr char DoEdit[] = "DOEDIT";                   // returning an agreement to editing
inline constexpr char DoneChecking[] = "DONECHECKING";       // finishing the checking of a document
inline constexpr char DoneEdit[] = "DONEEDIT";               // finishing the editing of a document
inline constexpr char EditDirectory[] = "EDITDIRECTORY";     // editing directories, applying directory updates
inline constexpr char EraseDoc[] = "ERASEDOC";               // erasing documents for good
inline constexpr char Import[] = "IMPORT";                   // importing documents from files
inline constexpr char ImportFromCedrts[] = "IMPORTFROMCEDRTS"; // importing the clearing centre's documents
inline constexpr char PostSend[] = "POSTSEND";               // marking delivery, acceptance, execution by hand
inline constexpr char RepoArchiveInfo[] = "REPOARCHIVEINFO"; // the online information on REPO assets
inline constexpr char Retrieve[] = "RETRIEVE";               // retrieving a document back to editing
inline constexpr char SendReceiveDocs[] = "SENDRECIEVEDOCS"; // sending and receiving, the unattended modes
inline constexpr char SetPermissions[] = "SETPERMISSIONS";   // the permissions window
inline constexpr char SetSettings[] = "SETSETTINGS";         // changing the program settings
inline constexpr char ShowDelivery[] = "SHOWDELIVERY";       // the delivery notices window
inline constexpr char ShowLocks[] = "SHOWLOCKS";             // the lock list
inline constexpr char ShowRest[] = "SHOWREST";               // the online balances window
inline constexpr char Signing[] = "SIGNING";                 // signing documents
inline constexpr char Unarchive[] = "UNARCHIVE";             // taking documents back from the archive
inline constexpr char Undelete[] = "UNDELETE";               // restoring deleted documents
} // namespace PermissionKey

namespace DocCategoryCode {
inline constexpr char OtherDocs[] = "kvbOtherDocs";             // requests, certificate requests
inline constexpr char CorpTaxOrders[] = "kvbCorpTaxOrders";     // identification requests, tax disclosure orders
inline constexpr char CorpActions[] = "kvbCorpActions";         // advices
inline constexpr char FATCA[] = "kvbFATCA";                     // FATCA questionnaires
inline constexpr char UntypedDocs[] = "edoUntypedDocs";         // untyped transit files, voting documents
inline constexpr char RegDocFlow[] = "edoMarvetRegDocFlow";     // registrar orders and messages
inline constexpr char ExtractsForFK[] = "edoExtractsForFK";     // treasury extracts
inline constexpr char REPOEstimated[] = "edoMarvetREPOEstimated"; // REPO deals, credit forms, deals information
inline constexpr char Marking[] = "edoMarking";                 // credit marks
} // namespace DocCategoryCode
