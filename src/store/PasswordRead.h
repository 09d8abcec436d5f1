#pragma once

#include <QString>

#include <optional>

namespace mvt {

// What reading an account's entry found. A store that could not be read (locked, refusing, not running)
// says nothing about the entry, so it is told apart from one that holds none.
struct PasswordRead
{
    enum class State
    {
        Found,
        Missing,
        Unreadable,
    };

    static PasswordRead found(const QString &password) { return {State::Found, password}; }
    static PasswordRead missing() { return {State::Missing, QString()}; }
    static PasswordRead unreadable() { return {State::Unreadable, QString()}; }

    // The password when one was found.
    std::optional<QString> password() const { return state == State::Found ? std::optional(value) : std::nullopt; }

    State state = State::Missing;
    QString value;
};

} // namespace mvt
