#pragma once
// Links to programs beside this one, all through files: the insurance interface
// programs that read insurance cards (Request.txt out, reply.txt back), the display
// program told about the logged-in user (CallBoard*.ini), and the card-data file.
#include <QString>
#include <functional>

inline QString InsLink1Running = QStringLiteral("N");
inline QString InsLink2Running = QStringLiteral("N");

// Decides which interface programs run. Finding a program's window by its class is not
// possible here; the process table decides.
bool FindInsuranceLink(const QString &windowClass);
// Request "0" control, "1" reset, "2" card number, "3" identity card.
bool ReadInsuranceCard(const QString &request, QString &cardNumber, QString &secondValue);
bool WaitForInsuranceReply();
bool SendCallBoard(const QString &act, const QString &outString);
// The 18-character form of a 15-digit identity number; empty for anything else.
QString IdCardCheckDigit(const QString &number15);
void WriteCardDataFile(const QString &text, const QString &fileName);

// The pauses of the exchange; tests shorten them.
std::function<void(int ms)> &InsuranceLinkPause();
