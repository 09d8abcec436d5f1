#include "service/ServiceTexts.h"

#include <map>

namespace mvt {

namespace {

using Text = ServiceTexts::Text;

// One message in its three languages. The rows fill these members by position, so the order here
// is the order in every row: swapping two strings compiles and shows the wrong language. The
// pointers refer to string literals, which live as long as the program, so nothing is owned or
// freed.
struct Entry
{
    const char *english;
    const char *spanish;
    // A row that leaves out its last string still compiles, with a null pointer here, and the
    // Portuguese text would then come out empty instead of falling back to English.
    const char *portuguese;
};

const std::map<Text, Entry> &table()
{
    static const std::map<Text, Entry> entries = {
        {Text::Unreadable,
         {"The request could not be read", "No se ha podido leer la solicitud", "Não foi possível ler o pedido"}},
        {Text::TooLarge,
         {"The request is too large", "La solicitud es demasiado grande", "O pedido é demasiado grande"}},
        {Text::NotUtf8,
         {"The request is not valid UTF-8 text", "La solicitud no es texto UTF-8 válido",
          "O pedido não é texto UTF-8 válido"}},
        {Text::MissingField,
         {"A field of the request is missing", "Falta un campo de la solicitud", "Falta um campo do pedido"}},
        {Text::BadKey,
         {"The account key could not be read", "No se ha podido leer la clave de la cuenta",
          "Não foi possível ler a chave da conta"}},
        {Text::KeyExpired,
         {"The account key has expired, check the computer's clock",
          "La clave de la cuenta ha caducado, compruebe el reloj del ordenador",
          "A chave da conta expirou, verifique o relógio do computador"}},
        {Text::WrongCredentials,
         {"The account name or the password is wrong", "El nombre de la cuenta o la contraseña no son correctos",
          "O nome da conta ou a palavra-passe estão errados"}},
        {Text::TooManyAttempts,
         {"Too many failed attempts for this account, please try again in a minute",
          "Demasiados intentos fallidos para esta cuenta, vuelva a intentarlo dentro de un minuto",
          "Demasiadas tentativas falhadas para esta conta, tente novamente dentro de um minuto"}},
        {Text::SessionUnknown,
         {"The synchronization session has expired, please synchronize again",
          "La sesión de sincronización ha caducado, vuelva a sincronizar",
          "A sessão de sincronização expirou, sincronize novamente"}},
        {Text::SessionForeign,
         {"The synchronization session belongs to another account",
          "La sesión de sincronización pertenece a otra cuenta", "A sessão de sincronização pertence a outra conta"}},
        {Text::BadId,
         {"A record of the request has an invalid Id", "Un registro de la solicitud tiene un Id no válido",
          "Um registo do pedido tem um Id inválido"}},
        {Text::BadVersion,
         {"A record of the request has an invalid Version", "Un registro de la solicitud tiene una Version no válida",
          "Um registo do pedido tem uma Version inválida"}},
        {Text::BadStatus,
         {"A record of the request has an invalid Status", "Un registro de la solicitud tiene un Status no válido",
          "Um registo do pedido tem um Status inválido"}},
        {Text::PhotoTooLarge,
         {"A recipe photo is too large", "Una foto de receta es demasiado grande",
          "Uma foto de receita é demasiado grande"}},
        {Text::BadPhoto,
         {"A recipe photo could not be read", "No se ha podido leer una foto de receta",
          "Não foi possível ler uma foto de receita"}},
        {Text::ShareNoName,
         {"The recipe needs a name to be shared", "La receta necesita un nombre para compartirla",
          "A receita precisa de um nome para ser partilhada"}},
        {Text::ShareNoPreparation,
         {"The recipe needs a preparation to be shared", "La receta necesita una preparación para compartirla",
          "A receita precisa de uma preparação para ser partilhada"}},
        {Text::ShareNoIngredient,
         {"The recipe needs at least one ingredient to be shared",
          "La receta necesita al menos un ingrediente para compartirla",
          "A receita precisa de pelo menos um ingrediente para ser partilhada"}},
        {Text::Shared, {"The recipe has been shared", "La receta se ha compartido", "A receita foi partilhada"}},
        {Text::UnknownVersion,
         {"The application version could not be read", "No se ha podido leer la versión de la aplicación",
          "Não foi possível ler a versão da aplicação"}},
        {Text::ServerFault,
         {"The server could not complete the request, please try again later",
          "El servidor no ha podido completar la solicitud, vuelva a intentarlo más tarde",
          "O servidor não conseguiu concluir o pedido, tente novamente mais tarde"}},
        {Text::TooManyRecords,
         {"The request holds too many records at once", "La solicitud contiene demasiados registros a la vez",
          "O pedido contém demasiados registos de uma vez"}},
        {Text::ReplyTooLarge,
         {"The answer to this request would be too large", "La respuesta a esta solicitud sería demasiado grande",
          "A resposta a este pedido seria demasiado grande"}},
        {Text::TooSlow,
         {"The request took too long to read", "La solicitud ha tardado demasiado en leerse",
          "O pedido demorou demasiado tempo a ser lido"}},
        {Text::PageNotFound, {"Page not found", "Página no encontrada", "Página não encontrada"}},
        {Text::PageNotFoundText,
         {"The page or the recipe you asked for does not exist.", "La página o la receta que ha pedido no existe.",
          "A página ou a receita que pediu não existe."}},
        {Text::TermsTitle, {"Terms of use", "Condiciones de uso", "Termos de utilização"}},
        {Text::TermsText,
         {"Morvantelo keeps the recipes, shopping lists and purchase history you synchronize, and the recipes you "
          "share, so that your computers can exchange them. Your password is stored only as a salted hash. Shared "
          "recipes can be read by anyone who has their link.",
          "Morvantelo guarda las recetas, listas de la compra e historial de compras que sincroniza, y las recetas "
          "que comparte, para que sus ordenadores puedan intercambiarlos. Su contraseña solo se guarda como un hash "
          "con sal. Cualquiera que tenga el enlace de una receta compartida puede leerla.",
          "O Morvantelo guarda as receitas, listas de compras e histórico de compras que sincroniza, e as receitas "
          "que partilha, para que os seus computadores as possam trocar. A sua palavra-passe é guardada apenas como "
          "um hash com sal. Qualquer pessoa com a ligação de uma receita partilhada pode lê-la."}},
        {Text::SignUpTitle, {"Create an account", "Crear una cuenta", "Criar uma conta"}},
        {Text::AccountName, {"Account name", "Nombre de la cuenta", "Nome da conta"}},
        {Text::Password,
         {"Password (at least 8 characters)", "Contraseña (al menos 8 caracteres)",
          "Palavra-passe (pelo menos 8 caracteres)"}},
        {Text::SignUpButton,
         {"Accept the terms and create the account", "Aceptar las condiciones y crear la cuenta",
          "Aceitar os termos e criar a conta"}},
        {Text::SignUpDone,
         {"The account has been created. Enter its name and password in the program's settings.",
          "Se ha creado la cuenta. Escriba su nombre y contraseña en los ajustes del programa.",
          "A conta foi criada. Introduza o nome e a palavra-passe nas definições do programa."}},
        {Text::SignUpEmptyName,
         {"Enter a name for the account.", "Escriba un nombre para la cuenta.", "Escreva um nome para a conta."}},
        {Text::SignUpLongName,
         {"The account name must not be longer than 64 characters.",
          "El nombre de la cuenta no puede tener más de 64 caracteres.",
          "O nome da conta não pode ter mais de 64 caracteres."}},
        {Text::SignUpCommaInName,
         {"The account name must not hold a comma.", "El nombre de la cuenta no puede contener una coma.",
          "O nome da conta não pode conter uma vírgula."}},
        {Text::SignUpControlInName,
         {"The account name must not hold a tab, a line break or another control character.",
          "El nombre de la cuenta no puede contener tabuladores, saltos de línea ni otros caracteres de control.",
          "O nome da conta não pode conter tabulações, quebras de linha nem outros caracteres de controlo."}},
        {Text::SignUpFormatInName,
         {"The account name must not hold invisible characters, such as zero-width spaces or direction marks.",
          "El nombre de la cuenta no puede contener caracteres invisibles, como espacios de ancho cero o marcas de "
          "dirección.",
          "O nome da conta não pode conter caracteres invisíveis, como espaços de largura zero ou marcas de "
          "direção."}},
        {Text::SignUpBlankAroundName,
         {"The account name must not begin or end with a space.",
          "El nombre de la cuenta no puede empezar ni terminar con un espacio.",
          "O nome da conta não pode começar nem terminar com um espaço."}},
        {Text::SignUpShortPassword,
         {"The password must have at least 8 characters.", "La contraseña debe tener al menos 8 caracteres.",
          "A palavra-passe deve ter pelo menos 8 caracteres."}},
        {Text::SignUpLongPassword,
         {"The password must not be longer than 1024 characters.",
          "La contraseña no puede tener más de 1024 caracteres.",
          "A palavra-passe não pode ter mais de 1024 caracteres."}},
        {Text::SignUpFormTooLarge,
         {"The form is too large: the name may have up to 64 characters and the password up to 1024.",
          "El formulario es demasiado grande: el nombre puede tener hasta 64 caracteres y la contraseña hasta 1024.",
          "O formulário é demasiado grande: o nome pode ter até 64 caracteres e a palavra-passe até 1024."}},
        {Text::SignUpTaken,
         {"An account with this name exists already.", "Ya existe una cuenta con este nombre.",
          "Já existe uma conta com este nome."}},
        {Text::SignUpTakenInOtherCase,
         {"An account with this name exists already, written with other capital or small letters.",
          "Ya existe una cuenta con este nombre, escrito con otras mayúsculas o minúsculas.",
          "Já existe uma conta com este nome, escrito com outras maiúsculas ou minúsculas."}},
        {Text::DownloadsTitle, {"Downloads", "Descargas", "Transferências"}},
        {Text::DownloadsText,
         {"The latest version of Morvantelo is", "La última versión de Morvantelo es",
          "A versão mais recente do Morvantelo é"}},
        {Text::AboutTitle, {"About Software Kelvaro", "Acerca de Software Kelvaro", "Sobre a Software Kelvaro"}},
        {Text::AboutText,
         {"Software Kelvaro designs and builds Morvantelo, the cookbook that keeps your recipes, shopping lists and "
          "purchase history and synchronizes them between your computers.",
          "Software Kelvaro diseña y desarrolla Morvantelo, el recetario que guarda sus recetas, listas de la compra e "
          "historial de compras y los sincroniza entre sus ordenadores.",
          "A Software Kelvaro concebe e desenvolve o Morvantelo, o livro de receitas que guarda as suas receitas, "
          "listas de compras e histórico de compras e os sincroniza entre os seus computadores."}},
        {Text::AboutVersion,
         {"The current version of Morvantelo is", "La versión actual de Morvantelo es",
          "A versão atual do Morvantelo é"}},
        {Text::Ingredients, {"Ingredients", "Ingredientes", "Ingredientes"}},
        {Text::Preparation, {"Preparation", "Preparación", "Preparação"}},
        {Text::Comments, {"Comments", "Comentarios", "Comentários"}},
        {Text::Servings, {"Servings", "Raciones", "Doses"}},
        {Text::PreparationTime, {"Preparation time", "Tiempo de preparación", "Tempo de preparação"}},
        {Text::CaloriesPerServing, {"Calories per serving", "Calorías por ración", "Calorias por dose"}},
        {Text::Categories, {"Categories", "Categorías", "Categorias"}},
    };
    return entries;
}

} // namespace

// Reduces whatever a client sent to one of "es", "pt" or "en", so it accepts an empty or unknown
// language without an error.
QString ServiceTexts::languageCode(const QString &requested)
{
    // The comparison is exact, in case and in length: "es" is kept, but "ES", "es-ES" and "pt-BR"
    // all become "en". A client has to send the bare two-letter code in lower case to get its
    // language.
    if (requested == QLatin1String("es") || requested == QLatin1String("pt"))
        return requested;
    return QStringLiteral("en");
}

// For example, Text::Shared with "pt" gives "A receita foi partilhada", and with "fr" or an empty
// string it gives "The recipe has been shared". The texts are returned as they stand, without
// placeholders, so a caller that needs a value beside one, such as the version after the downloads
// text, has to add it.
QString ServiceTexts::text(Text text, const QString &language)
{
    // at() throws std::out_of_range for a value without a row, where operator[] could not be used
    // on a constant map. A new Text value without a row therefore compiles and fails when it is
    // first asked for; on a sign-up, for instance, the client would get the plain 500 answer
    // instead of the page.
    const Entry &entry = table().at(text);
    const QString code = languageCode(language);
    // The literals are decoded as UTF-8 because accented letters take two bytes there: the "ó" of
    // "sesión" is C3 B3, which a Latin-1 conversion would show as two wrong characters.
    if (code == QLatin1String("es"))
        return QString::fromUtf8(entry.spanish);
    if (code == QLatin1String("pt"))
        return QString::fromUtf8(entry.portuguese);
    // English needs no test, as it is the one code left. A further language needs a member in
    // Entry, a string in each row, its code in languageCode() and a branch above; with the code
    // alone it would end here and show English.
    return QString::fromUtf8(entry.english);
}

} // namespace mvt
