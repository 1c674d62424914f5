#include "fiscalprinter.h"

#include <QHash>

namespace vortan::billing {

QString FiscalPrinter::messageFor(int code)
{
    static const QHash<int, QString> texts = {
        {1, QStringLiteral("Nie zainicjalizowany zegar RTC")},
        {2, QStringLiteral("Błąd bajtu kontrolnego")},
        {3, QStringLiteral("Zła ilość parametrów")},
        {4, QStringLiteral("Błąd danych")},
        {5, QStringLiteral("Błąd wykonania (zapisu) do zegara RTC lub Błąd odczytu zegara RTC")},
        {6, QStringLiteral("Błąd odczytu totalizerów, Błąd operacji z pamięci_ fiskalnej")},
        {7, QStringLiteral("Data wcześniejsza od daty ostatniego zapisu w pamięci fiskalnej")},
        {8, QStringLiteral("Błąd operacji - niezerowe totalizery !")},
        {9, QStringLiteral("Błąd operacji I/O (np.nie usunięta zwora serwisowa/nie przesłana baza towarowa)")},
        {11, QStringLiteral("Błąd programowania stawek PTU")},
        {12, QStringLiteral("Błędny nagłówek, zbyt długi lub pusty, brak nagłówka przy programowaniu stawek PTU")},
        {13, QStringLiteral("Próba fiskalizacji urządzenia w trybie fiskalnym")},
        {16, QStringLiteral("Błędna nazwa (pusta lub za długa)")},
        {17, QStringLiteral("Błędne oznaczenie ilości (puste lub za długie)")},
        {18, QStringLiteral("Błędne oznaczenie stawki PTU (lub brak), próba sprzedaży w stawce nieaktywnej lub "
                            "próba sprzedaży towaru zablokowanego")},
        {19, QStringLiteral("Błąd wartości CENA")},
        {20, QStringLiteral("Błąd wartości BRUTTO lub RABAT (syntaktyka, zakres lub brak)")},
        {21, QStringLiteral("Sekwencja odebrana przez drukarkę przy wyłączonym trybie transakcji")},
        {22, QStringLiteral("Błąd operacji STORNO")},
        {23, QStringLiteral("zakończenie transakcji bez sprzedaży")},
        {25, QStringLiteral("Błędny kod terminala/ kasjera")},
        {26, QStringLiteral("Błąd kwoty 'WPŁATA'")},
        {27, QStringLiteral("Błędna suma całkowita TOTAL lub błędna kwota RABAT")},
        {28, QStringLiteral("Przepełnienie totalizera")},
        {29, QStringLiteral("Żądanie zakończenia (pozytywnego !) trybu transakcji, w momencie kiedy nie został on "
                            "jeszcze włączony")},
        {30, QStringLiteral("Błąd kwoty WPŁATA (syntaktyka)")},
        {31, QStringLiteral("Nadmiar dodawania (przekroczenie zakresu gotówki w kasie)")},
        {32, QStringLiteral("Wartość po odjęciu staje się ujemna")},
        {33, QStringLiteral("Błąd napisu <zmiana> lub <kasjer> lub <numer> lub <kaucja>")},
        {34, QStringLiteral("Błąd jednej z kwot lub pozostałych napisów")},
        {35, QStringLiteral("Zerowy stan totalizerów")},
        {36, QStringLiteral("Już istnieje zapis o tej dacie")},
        {37, QStringLiteral("Operacja przerwana z klawiatury (przed rozpoczęciem drukowania)")},
        {38, QStringLiteral("Błąd nazwy")},
        {39, QStringLiteral("Błąd oznaczenia PTU")},
        {40, QStringLiteral("Brak nagłówka w pamięci RAM")},
        {41, QStringLiteral("Błąd napisu <numer_kasy> (za długi lub zawierający błędne znaki)")},
        {42, QStringLiteral("Błąd napisu <numer_kasjera>")},
        {43, QStringLiteral("Błąd napisu <numer_par>")},
        {44, QStringLiteral("Błąd napisu <kontrahent>")},
        {45, QStringLiteral("Błąd napisu <terminal>")},
        {46, QStringLiteral("Błąd napisu <nazwa_karty>")},
        {47, QStringLiteral("Błąd napisu <numer_karty>")},
        {48, QStringLiteral("Błąd napisu <data_m>")},
        {49, QStringLiteral("Błąd napisu <data_r>")},
        {50, QStringLiteral("Błąd napisu <kod_autoryz>")},
        {51, QStringLiteral("Błąd wartości <kwota>")},
        {82, QStringLiteral("Przekroczona liczba programowania kodów autoryzacyjnych przez RS")},
        {83, QStringLiteral("Zła wartość kaucji przesłanej w $z")},
        {84, QStringLiteral("Przekroczona liczba wysłanych napisów na wyświetlacz")},
        {90, QStringLiteral("Operacja tylko z kaucjami - nie można wysłać towarów")},
        {91, QStringLiteral("Była wysłana forma płatności - nie można wysłać towarów")},
        {92, QStringLiteral("Przepełnienie bazy towarowej")},
        {93, QStringLiteral("Błąd anulowania formy płatności")},
        {94, QStringLiteral("Przekroczenie maksymalnej kwoty sprzedaży")},
        {95, QStringLiteral("Próba ponownego rozpoczęcia transakcji (drukarka w trybie transakcji)")},
        {96, QStringLiteral("Przekroczony limit czasu na wydruk paragonu (20 minut)")},
        {97, QStringLiteral("Blokada sprzedaży z powodu słabego akumulatora")},
        {98, QStringLiteral("Blokada sprzedaży z powodu założonej zwory serwisowej")},
        {255, QStringLiteral("Nierozpoznana komenda")},
    };
    switch (code) {
    case 0:
        return {};
    case NoAnswer:
        return QStringLiteral("Drukarka fiskalna nie odpowiada.");
    case GarbledAnswer:
        return QStringLiteral("Niezrozumiała odpowiedź drukarki fiskalnej.");
    case PortNotOpen:
        return QStringLiteral("Port drukarki fiskalnej nie jest otwarty.");
    case PortFailure:
        return QStringLiteral("Błąd portu drukarki fiskalnej.");
    default:
        // A number the maker's list does not know still says that something failed.
        return texts.value(code, QStringLiteral("Błąd drukarki fiskalnej nr ") + QString::number(code));
    }
}

} // namespace vortan::billing
