// The rules for what another program offers on a Wayland clipboard: which MIME type we read
// as text, when a password manager's hint marks a secret, and how the bytes become our
// Windows-1250 text. What we offer ourselves is listed here too.
#pragma once

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

// The text types, best first; every one of them is read as UTF-8.
inline const std::vector<std::string> kTextTypes = {"text/plain;charset=utf-8", "UTF8_STRING",
                                                    "text/plain", "TEXT", "STRING"};
// The type that marks our own writes, and the one by which password managers mark a secret.
inline constexpr char kOwnMarkType[] = "application/x-trelvana-own";
inline constexpr char kPasswordHintType[] = "x-kde-passwordManagerHint";

// The best text type among `offered`, or nothing when none of them is text.
std::optional<std::string> PreferredTextType(const std::vector<std::string>& offered);

// Whether `offered` holds `type`.
bool Offers(const std::vector<std::string>& offered, const char* type);

// Whether a password-manager hint's value says "secret" (a C terminator may follow).
bool IsSecretHint(QByteArray value);

// The Windows-1250 text of UTF-8 `bytes`, cut at the first NUL.
std::string OfferedTextToCp1250(const QByteArray& bytes);
