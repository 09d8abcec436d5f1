#pragma once

#include "store/IngredientData.h"
#include "store/SyncRecordData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mvt {

// A recipe as a synchronization reply carries it: its key, the server's version, the status code
// and, when the server sends its copy, the fields. Texts the reply left out stay absent, which is
// not the same as an empty text.
class RecipeData : public SyncRecordData
{
public:
    using SyncRecordData::SyncRecordData;

    const std::optional<QString> &name() const { return m_name; }
    const std::optional<QString> &prep() const { return m_prep; }
    const std::optional<QString> &comments() const { return m_comments; }
    const std::optional<QString> &estServ() const { return m_estServ; }
    const std::optional<QString> &estPrepTime() const { return m_estPrepTime; }
    const std::optional<QString> &estCalServ() const { return m_estCalServ; }
    const std::optional<QString> &language() const { return m_language; }
    const std::optional<QString> &shareDate() const { return m_shareDate; }
    // The photo in Base64.
    const std::optional<QString> &recipeImage() const { return m_recipeImage; }
    void setName(const std::optional<QString> &value) { m_name = value; }
    void setPrep(const std::optional<QString> &value) { m_prep = value; }
    void setComments(const std::optional<QString> &value) { m_comments = value; }
    void setEstServ(const std::optional<QString> &value) { m_estServ = value; }
    void setEstPrepTime(const std::optional<QString> &value) { m_estPrepTime = value; }
    void setEstCalServ(const std::optional<QString> &value) { m_estCalServ = value; }
    void setLanguage(const std::optional<QString> &value) { m_language = value; }
    void setShareDate(const std::optional<QString> &value) { m_shareDate = value; }
    void setRecipeImage(const std::optional<QString> &value) { m_recipeImage = value; }

    QList<IngredientData> &ingredients() { return m_ingredients; }
    const QList<IngredientData> &ingredients() const { return m_ingredients; }
    QStringList &categories() { return m_categories; }
    const QStringList &categories() const { return m_categories; }

private:
    std::optional<QString> m_name;
    std::optional<QString> m_prep;
    std::optional<QString> m_comments;
    std::optional<QString> m_estServ;
    std::optional<QString> m_estPrepTime;
    std::optional<QString> m_estCalServ;
    std::optional<QString> m_language;
    std::optional<QString> m_shareDate;
    std::optional<QString> m_recipeImage;
    QList<IngredientData> m_ingredients;
    QStringList m_categories;
};

} // namespace mvt
