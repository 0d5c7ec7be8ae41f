#pragma once

// The deponent's clients as the depository's web service lists them, page by
// page: every page is read into the connection's temporary table first, and
// only then is deponent_clients replaced, in one transaction; a page that
// fails (the service, its XML, the database) leaves the previous list whole.

#include <QString>

#include <functional>

// One page (numbered from 1) of the clients; lastPage set on the last.
using TDepoClientsPage = std::function<QString(int pageNum, bool& lastPage)>;

// How the service's person kind (prsnTp) is stored in deponent_clients.f_or_p.
enum class TPersonKindRule {
    LeglIndvOrNone, // "1" LEGL, "2" INDV, anything else nothing (the online clients window)
    LeglElseIndv,   // "1" LEGL, anything else or none INDV (the tax deduction change)
};

// The temporary table of the fetched clients on the calling thread's
// connection, made when missing and emptied otherwise.
void PrepareDepoClientsTable();

// Fetches every page into the temporary table, then rewrites
// deponent_clients from it in one transaction, every row with the one time
// of the request. Answers the number of clients; a failure is raised.
int FetchDepoClients(const TDepoClientsPage& page, TPersonKindRule rule);
