#pragma once

// The desktop's secret store (Secret Service, KWallet) through QtKeychain.
//
//   QString error;
//   const std::optional<QString> pw = ui::SecretStore::read("wQiv", "database/password", &error);
//
// Every call is bounded: a desktop without a session bus or without a secret service answers
// with an error at once, and one that does not answer at all is given up after `timeoutMs`.

#include <QString>

#include <optional>

namespace ui {

class SecretStore
{
public:
    static constexpr int defaultTimeoutMs = 3000;

    // The secret stored under (service, key); nullopt when none is stored, or when the store
    // cannot be reached (then `error`, when given, says why).
    static std::optional<QString> read(const QString &service, const QString &key, QString *error = nullptr,
                                       int timeoutMs = defaultTimeoutMs);

    // Stores (replaces) the secret; false with `error` when the store refused or did not answer.
    static bool write(const QString &service, const QString &key, const QString &secret, QString *error = nullptr,
                      int timeoutMs = defaultTimeoutMs);
};

} // namespace ui
