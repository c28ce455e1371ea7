#pragma once

#include "server/ServerAccount.h"

#include <QString>

class ProgressObserver;
class TDM;
struct ServerSettings;

// The forgotten-password requests of the login panel: filing a request with the district office and
// fetching its decision. Each operation makes its own client and token (no retry) for the school account
// the caller names, reports its steps to the observer and returns an outcome instead of raising.
// Messages and texts never hold a credential, the token or a password digest.

struct ResetRequestResult
{
    enum class Outcome { Filed, Refused, TokenFailed, Error };
    Outcome outcome = Outcome::Error;
    QString message; // why it was not filed
};

struct ResetStatusResult
{
    enum class Outcome { Pending, Approved, Rejected, Failed, TokenFailed, Error };
    Outcome outcome = Outcome::Error;
    QString message; // why it failed
};

// Files a request for the local user of that e-mail. Filed sets requestReset to "1".
ResetRequestResult RequestPasswordReset(TDM& dm, const ServerSettings& server, const SchoolAccountSource& account,
                                        const QString& email, ProgressObserver& obs);

// Fetches the decision. An approval writes the new password digest of the user it names; every decision
// (approved, rejected or failed) sets requestReset to "0" and hasReset to "1"; pending writes nothing.
ResetStatusResult CheckResetStatus(TDM& dm, const ServerSettings& server, const SchoolAccountSource& account,
                                   ProgressObserver& obs);

// The school of the open year file with the stored school account password, for when nobody is logged in.
// Throws DbError when no year file is open.
SchoolAccountSource configuredSchoolAccount(TDM& dm, const QString& activeYear);

// A stored "yyyy-mm-dd hh:nn:ss" (or the date alone) as the request's "yyyymmddhhnnss".
QString resetRequestStamp(const QString& stored);
