#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vortan::billing {

struct ReceiptLine;

// The bytes of the POSNET Thermal serial protocol, after the printer maker's programmer's manual
// ("Instrukcja programisty – drukarki fiskalne POSNET Thermal", protocol versions 2.02 / 1.04),
// sections on the sequence format, the control byte, ENQ/DLE and the LBTRSHDR, LBTRSLN, LBTREXIT,
// LBTRSCAN, LBDSP, LBSERM and LBERNRQ sequences.
//
// A sequence is  ESC 'P' <parameters> <command> <data> [<check>] ESC '\'.  Parameters are decimal
// numbers separated by ';', the command is two characters ('$h', '#n'...), text fields end with
// CR and amounts with '/'. The control byte is 0xFF XOR every byte from the first parameter up to
// the last data byte, written as two upper-case hexadecimal digits. Polish letters travel in the
// Mazovia code page, the printer's own.
//
// Besides sequences the printer answers two single bytes at once:
//  ENQ (05h) -> 0110 FSK CMD PAR TRF: fiscal mode, last command done, transaction open,
//               last transaction completed;
//  DLE (10h) -> 0111 0 ONL PE ERR: on line, out of paper, mechanism fault.
// A command that failed leaves CMD clear; LBERNRQ then reads its error number, answered as
// ESC 'P' "1#E" <number> ESC '\'.
namespace Thermal {

constexpr char Esc = '\x1b';
constexpr char Enq = '\x05';
constexpr char Dle = '\x10';
constexpr char Cr = '\r';

// ENQ answer bits.
constexpr unsigned char StatusFiscal = 0x08;
constexpr unsigned char StatusCommandDone = 0x04;
constexpr unsigned char StatusInTransaction = 0x02;
constexpr unsigned char StatusTransactionDone = 0x01;
// DLE answer bits.
constexpr unsigned char DeviceOnLine = 0x04;
constexpr unsigned char DevicePaperOut = 0x02;
constexpr unsigned char DeviceFault = 0x01;

bool isStatusByte(char byte);       // an ENQ answer
bool isDeviceStatusByte(char byte); // a DLE answer

// The control byte of a sequence body, as its two hexadecimal digits.
QByteArray checksum(const QByteArray &body);
// ESC P body [check] ESC \.
QByteArray frame(const QByteArray &body, bool withCheck = true);

// Text for the printer: Polish letters in Mazovia, other characters outside ASCII as '?', control
// characters (CR, ESC: they would end a field or the sequence) as blanks; at most maxLength
// characters when given.
QByteArray encodeText(const QString &text, int maxLength = 0);
QString decodeText(const QByteArray &bytes);

// The sequences the receipt uses.
QByteArray errorModeFrame();                 // LBSERM 1: errors are read by the host, not shown
QByteArray beginReceiptFrame();              // LBTRSHDR, no extra header lines
QByteArray lineFrame(const ReceiptLine &line); // LBTRSLN
QByteArray endReceiptFrame(const QString &till, const QString &paid, const QString &total); // LBTREXIT
QByteArray cancelReceiptFrame();             // LBTRSCAN
QByteArray displayFrame(const QString &line1, const QString &line2); // LBDSP, two lines of 20
QByteArray errorNumberRequest();             // LBERNRQ

// The error number in an LBERNRQ answer; nothing when the bytes are not one.
std::optional<int> errorNumberOf(const QByteArray &answer);

// One sequence cut from the bytes a device sent or received: the body between ESC P and ESC \,
// without its control byte, and whether that byte was present and right.
struct Sequence
{
    QByteArray parameters; // "1;0"
    QByteArray command;    // "$e"
    QByteArray data;       // up to the control byte
    bool checked = false;  // a control byte was there
    bool checkOk = false;  // ...and it matched
};
// Reads a sequence body (without ESC P / ESC \). expectCheck: the command carries a control byte.
Sequence parseBody(const QByteArray &body);
// Whether the command carries a control byte (every one the receipt uses but LBERNRQ).
bool commandHasCheck(const QByteArray &command);

} // namespace Thermal

} // namespace vortan::billing
