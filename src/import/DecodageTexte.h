#pragma once

#include <QByteArray>
#include <QString>

// Decoding of the text files the program reads (statements and the ini file): a UTF-8 byte-order mark is
// dropped and the rest taken as UTF-8; a UTF-16 byte-order mark is dropped and the rest taken as UTF-16 of that
// byte order; otherwise valid UTF-8 is taken as UTF-8; otherwise every byte is one Windows-1252 character. Line ends are then made uniform on request. Pure functions, safe on any thread.
namespace DecodageTexte {

// The bytes as text, by the rules above. Never fails.
QString Decoder(const QByteArray &octets);

// Every CR LF, lone CR and lone LF becomes CR LF (the same as replacing CR LF by LF, then CR by LF, then
// LF by CR LF), in one pass.
QString NormaliserFinsDeLigne(const QString &texte);

// Decoder, then NormaliserFinsDeLigne.
QString DecoderEnLignesCrLf(const QByteArray &octets);

// The whole file read in one piece and decoded with uniform CR LF line ends. Raises ErreurEntreeSortie with
// the system's message when the file cannot be opened or read; the file is closed in every case.
QString LireFichierEnLignesCrLf(const QString &chemin);

// The Windows-1252 character of one byte (bytes left undefined by the code page map to the same code point).
char16_t CaractereWindows1252(unsigned char octet);

} // namespace DecodageTexte
