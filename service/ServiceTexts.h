#pragma once

#include <QString>

namespace mvt {

// Every text the service shows a user, in English, Spanish and Portuguese.
class ServiceTexts
{
public:
    enum class Text
    {
        Unreadable,
        TooLarge,
        NotUtf8,
        MissingField,
        BadKey,
        KeyExpired,
        WrongCredentials,
        TooManyAttempts,
        SessionUnknown,
        SessionForeign,
        BadId,
        BadVersion,
        BadStatus,
        PhotoTooLarge,
        BadPhoto,
        ShareNoName,
        ShareNoPreparation,
        ShareNoIngredient,
        Shared,
        UnknownVersion,
        ServerFault,
        TooManyRecords,
        ReplyTooLarge,
        TooSlow,
        // Pages
        PageNotFound,
        PageNotFoundText,
        TermsTitle,
        TermsText,
        SignUpTitle,
        AccountName,
        Password,
        SignUpButton,
        SignUpDone,
        SignUpEmptyName,
        SignUpLongName,
        SignUpCommaInName,
        SignUpControlInName,
        SignUpFormatInName,
        SignUpBlankAroundName,
        SignUpShortPassword,
        SignUpLongPassword,
        SignUpFormTooLarge,
        SignUpTaken,
        SignUpTakenInOtherCase,
        DownloadsTitle,
        DownloadsText,
        AboutTitle,
        AboutText,
        AboutVersion,
        Ingredients,
        Preparation,
        Comments,
        Servings,
        PreparationTime,
        CaloriesPerServing,
        Categories,
    };

    ServiceTexts() = delete;

    // "es" and "pt" have their own texts; every other code gets English.
    static QString languageCode(const QString &requested);
    static QString text(Text text, const QString &language);
};

} // namespace mvt
