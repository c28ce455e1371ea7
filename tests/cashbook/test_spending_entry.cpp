// The spending entry: start checks, what it offers, the OK checks, and the rows it books (notes, taxes,
// split notes, re-sorting), all without a dialog.
#include "Builders.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/LedgerBooks.h"
#include "cashbook/SpendingEntry.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/TDM.h"

namespace {

// The goods account has no row inserted by this fixture, while the services account is inserted in
// SetUp with both tax flags set.
const QString Goods = QStringLiteral("5.1.02.01.01.0024"); // is_ppn only: goods
const QString Services = QStringLiteral("9.9.02");         // is_ppn and is_pph23: services
// Both plan lines belong to this one activity.
const QString Activity = QStringLiteral("hP73eQet25Y15xLXvxUmCQ");

// March 2023 open with 10,000,000 cash and 50,000,000 in the bank; one plan line of 5,000,000 per account.
class SpendingEntryTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        dm.openCon1(makeSchoolYearFile(home(), 2023));
        BudgetRow().source(1).total(rp(100000000)).approve().active().insert(db);
        // The services account is inserted with is_ppn and is_pph23 both set to 1, which is why
        // services book PPh 23 rows.
        db.exec("insert into ref_rekening (kode_rekening,rekening,neraca,validasi_type,is_ppn,is_pph23,create_date,"
                "last_update) values ('9.9.02','Jasa Servis','Beban',null,1,1,'2023-01-01','2023-01-01')");
        // Each line is worth 5,000,000: 100 × 50,000 for goods and 10 × 500,000 for services.
        planLine("GoodsItemAAAAAAAAAAAAA", "GoodsLineAAAAAAAAAAAAA", Goods, "Kertas HVS", 100, rp(50000));
        planLine("ServItemAAAAAAAAAAAAAA", "ServLineAAAAAAAAAAAAAA", Services, "Servis AC", 10, rp(500000));
        // March (83) is open with 50,000,000 in the bank and 10,000,000 in cash, and the opening
        // rows (codes 8 and 9) carry the same amounts.
        LedgerMonthRow().period(83).activated("2023-03-01").opening(rp(50000000), rp(10000000)).insert(db);
        ledger("OpenBankAAAAAAAAAAAAAA", 8, rp(50000000), "2023-03-01");
        ledger("OpenCashAAAAAAAAAAAAAA", 9, rp(10000000), "2023-03-01");
        // Commits whatever transaction is open, so the seeded rows are in the file before a test
        // writes.
        db.commitIfOpen();
    }

    // Writes an item of the activity and its month line, both totalling price × volume. The month
    // line falls in March unless another period is given.
    void planLine(const char* item, const char* line, const QString& account, const char* text, qint64 volume,
                  const Money& price, int period = 83)
    {
        ItemRow()
            .id(item)
            .account(account)
            .activity(Activity)
            .uraian(text)
            .volume(volume)
            .unitPrice(price)
            .total(price * volume)
            .insert(db);
        ItemMonthRow()
            .id(line)
            .item(item)
            .period(period)
            .volume(volume)
            .unitPrice(price)
            .total(price * volume)
            .insert(db);
    }

    void ledger(const char* id, int code, const Money& amount, const char* date, const char* line = nullptr)
    {
        LedgerRow r;
        // The row is created at 08:00 on its own date, and its uraian repeats its id, so rows can
        // be told apart.
        r.id(id).code(code).amount(amount).date(date).created(QString::fromLatin1(date) + " 08:00:00").uraian(id);
        if (line)
            r.itemMonth(line);
        r.insert(db);
    }

    // The start matches the balances seeded in SetUp. The report date of 1901 lies before any
    // month, so the report check never refuses.
    SpendingStart start(bool bank = false)
    {
        SpendingStart s;
        s.idAnggaran = FixtureBudgetId;
        s.bank = bank;
        s.budgetYear = 2023;
        s.year = 2023;
        s.month = 3;
        s.idPeriode = 83;
        s.saldoTunai = rp(10000000);
        s.saldoBank = rp(50000000);
        // A date this early lets no approved report fall inside or after March.
        s.tanggalLaporanSebelum = QDate(1901, 1, 1);
        return s;
    }

    SpendingEntry entry(bool bank = false) { return SpendingEntry(db, start(bank), FixtureUserId, 5); }

    // A goods note of one item of the goods line.
    SpendingInput goodsNote(const Money& amount, const char* date = "2023-03-10")
    {
        SpendingInput in;
        in.kodeRekening = Goods;
        in.idRapbsPeriode = "GoodsLineAAAAAAAAAAAAA";
        in.date = QDate::fromString(date, Qt::ISODate);
        in.kenanga = false;
        SpendingNote n;
        n.namaToko = "Toko Maju";
        n.noNota = "N-1";
        n.tanggalNota = in.date;
        n.handphone = "081234567890";
        NoteItem i;
        i.idRapbsPeriode = "GoodsLineAAAAAAAAAAAAA";
        i.uraianKode = "Kertas HVS";
        i.pilih = true;
        i.volumeBelanja = 1;
        i.hargaSatuanBelanja = amount;
        i.jumlahBelanja = amount;
        n.items << i;
        in.note = n;
        return in;
    }

    // A services entry books no note, only one unit of the services line.
    SpendingInput service(const Money& amount, const char* date = "2023-03-10")
    {
        SpendingInput in;
        in.kodeRekening = Services;
        in.idRapbsPeriode = "ServLineAAAAAAAAAAAAAA";
        in.volume = 1;
        in.amount = amount;
        in.date = QDate::fromString(date, Qt::ISODate);
        in.kenanga = false;
        return in;
    }

    // The budget's live rows as "code:amount:flag" in the order written, leaving the opening rows out.
    QStringList rows(const QString& extra = QString())
    {
        // extra adds columns after the tax flag, and each one is appended to the line. Ordering by
        // rowid follows the order the rows were written, which the re-sort test depends on.
        Statement st(db, "select id_ref_bku, saldo, case when is_ppn=1 then 'ppn' when is_pph_23=1 then 'pph23' "
                         "else '' end" +
                             extra +
                             " from kas_umum where soft_delete=0 and id_ref_bku not in (8,9) "
                             "order by rowid");
        QStringList out;
        while (st.step()) {
            QString line = QStringLiteral("%1:%2:%3").arg(st.integer(0)).arg(st.money(1).toPlainText(), st.text(2));
            for (int c = 3; c < st.columnCount(); ++c)
                line += QLatin1Char(':') + st.text(c);
            out << line;
        }
        return out;
    }

    QString scalar(const QString& sql)
    {
        Statement st(db, sql);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }

    TDM dm;
    Database& db = dm.Con1;
};

} // namespace

TEST_F(SpendingEntryTest, GoodsAreTaxedAboveTwoMillionAndTheVatPairCarriesTheNote)
{
    const struct
    {
        qint64 amount;
        QStringList rows;
        const char* hasPpn;
    } cases[] = {
        {2000000, {"4:2000000:"}, "0"},
        // PPh 22 is shown to the user but never booked.
        {2220000, {"4:2220000:", "10:220000:ppn", "11:220000:ppn"}, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // Rows from the previous case are removed, keeping the opening rows (8 and 9), so each
        // case is checked alone.
        db.exec("delete from kas_umum where id_ref_bku not in (8,9)");
        db.exec("delete from kas_umum_nota");
        SpendingInput in = goodsNote(rp(c.amount));
        const TaxAmounts proposed = entry().proposedTaxes(in);
        const WrittenSpending w = entry().save(in);
        EXPECT_EQ(rows(), c.rows);
        // has_ppn and has_pph_22 are both expected to follow whether the note is taxed, and the
        // note's total is the full amount.
        EXPECT_EQ(scalar("select has_ppn || '/' || has_pph_22 || '/' || total || '/' || nama_toko from kas_umum_nota"),
                  QStringLiteral("%1/%1/%2/Toko Maju").arg(c.hasPpn).arg(c.amount));
        if (c.amount > 2000000) {
            // 30,000 is 1.5% of the 2,000,000 left after taking out the VAT.
            EXPECT_EQ(proposed.pph, rp(30000)) << "PPh 22 proposed with NPWP";
            // Both tax rows hang under the item row and carry the note.
            EXPECT_EQ(scalar("select count(*) from kas_umum where id_ref_bku in (10,11) and parent_id_kas_umum='" +
                             w.rows[0].idKasUmum + "' and id_kas_nota='" + w.idKasNota +
                             "' and id_rapbs_periode='GoodsLineAAAAAAAAAAAAA' and no_bukti='' and status_bku is null"),
                      QStringLiteral("2"));
            EXPECT_EQ(w.rows[1].uraian, QStringLiteral("Terima PPn Kertas HVS"));
        }
        // The spending row is written with status N, while its tax rows (checked above) leave
        // status_bku null.
        EXPECT_EQ(scalar("select status_bku from kas_umum where id_ref_bku=4"), QStringLiteral("N"));
    }
}

TEST_F(SpendingEntryTest, ServicesBookPph23AndTheirTaxLinesFollowThePlaceOfTheirParent)
{
    const struct
    {
        bool bank;
        const char* voucher;
    } cases[] = {{false, "BPU01"}, {true, "BNU01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voucher);
        db.exec("delete from kas_umum where id_ref_bku not in (8,9)");
        SpendingEntry e = entry(c.bank);
        const SpendingPreparation p = e.prepare();
        ASSERT_FALSE(p.refusal);
        EXPECT_EQ(p.noBukti, QString::fromLatin1(c.voucher));
        const WrittenSpending w = e.save(service(rp(1500000)));
        EXPECT_EQ(w.noBukti, QString::fromLatin1(c.voucher));
        const QString spend = c.bank ? "15" : "4";
        // The PPh 23 of 30,000 is 2% of 1,500,000, booked as a pair of codes 10 and 11.
        EXPECT_EQ(rows(), (QStringList{spend + ":1500000:", "10:30000:pph23", "11:30000:pph23"}));
        EXPECT_EQ(w.rows[2].uraian, QStringLiteral("Setor PPh 23 2% Servis AC"));

        // The tax lines appear in the book of their parent's place and not in the other book.
        const LedgerBooks books = LedgerBookReader(db).read(FixtureBudgetId, 2023, 3, false);
        const QList<LedgerBookRow>& own = c.bank ? books.bank : books.tunai;
        const QList<LedgerBookRow>& other = c.bank ? books.tunai : books.bank;
        EXPECT_EQ(own.size(), 4) << "opening, spending and both tax lines";
        EXPECT_EQ(other.size(), 1) << "only the opening line";
        // The tax pair cancels out, so only the 1,500,000 leaves the balance: 50,000,000 becomes
        // 48,500,000, and 10,000,000 becomes 8,500,000.
        EXPECT_EQ(c.bank ? books.saldoBank : books.saldoTunai, c.bank ? rp(48500000) : rp(8500000));
    }
    // Without an NPWP the rate doubles.
    SpendingInput noNpwp = service(rp(1000000));
    noNpwp.npwp = false;
    // Without an NPWP the tax on 1,000,000 is 40,000 (4%), double the 20,000 at 2%.
    EXPECT_EQ(entry().proposedTaxes(noNpwp).pph, rp(40000));
}

TEST_F(SpendingEntryTest, StartRefusesEmptyBalancesAndMonthsBeforeTheApprovedReport)
{
    struct Case
    {
        const char* name;
        bool bank, silpa;
        qint64 cash, bankBalance;
        QDate report;
        const char* caption;
        const char* text;
    };
    // A balance of 0 or below refuses, and a SiLPA bank gets its own caption. A report approved on
    // 3 April, after March, also refuses.
    const Case cases[] = {
        {"cash empty", false, false, 0, 1, QDate(1901, 1, 1), "Saldo Tunai Kosong",
         "Saldo tunai 0 atau kurang (unbalance) !!!, Silahkan tarik tunai dari bank"},
        {"bank empty", true, false, 1, -5, QDate(1901, 1, 1), "Error Saldo",
         "Saldo bank 0 atau kurang (unbalance) !!!, Pastikan transfer BOSP sudah diinput"},
        {"SiLPA bank empty", true, true, 1, 0, QDate(1901, 1, 1), "Error Saldo Bank",
         "Saldo bank 0 atau kurang (unbalance) !!!, Pastikan transfer BOSP sudah diinput"},
        {"report approved later", false, false, 1, 1, QDate(2023, 4, 3), "Error Pengisian",
         "Tanggal pelaporan yang sudah disetujui dinas adalah\n03 April 2023"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpendingStart s = start(c.bank);
        s.silpa = c.silpa;
        s.saldoTunai = rp(c.cash);
        s.saldoBank = rp(c.bankBalance);
        s.tanggalLaporanSebelum = c.report;
        const SpendingPreparation p = SpendingEntry(db, s, FixtureUserId, 5).prepare();
        ASSERT_TRUE(p.refusal);
        EXPECT_EQ(p.refusal->caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(p.refusal->text, QString::fromUtf8(c.text));
    }
    // The SiLPA book never asks about last year's report.
    SpendingStart silpa = start();
    silpa.silpa = true;
    silpa.tanggalLaporanSebelum = QDate(2023, 4, 3);
    EXPECT_FALSE(SpendingEntry(db, silpa, FixtureUserId, 5).prepare().refusal);

    // A report approved inside the month moves the earliest day and the proposed day.
    ledger("LaterAAAAAAAAAAAAAAAAA", 6, rp(1000), "2023-03-08");
    SpendingStart s = start();
    s.tanggalLaporanSebelum = QDate(2023, 3, 12);
    const SpendingPreparation p = SpendingEntry(db, s, FixtureUserId, 5).prepare();
    // The report date becomes both the earliest day and the proposed day, and the latest day is
    // the end of March.
    EXPECT_EQ(p.minDate, QDate(2023, 3, 12));
    EXPECT_EQ(p.proposedDate, QDate(2023, 3, 12));
    EXPECT_EQ(p.maxDate, QDate(2023, 3, 31));
    EXPECT_EQ(p.lTunai, QStringLiteral("Saldo Tunai : Rp. 10.000.000,-"));
    // Without a report inside the month, the proposed day is the latest transaction, 8 March.
    EXPECT_EQ(entry().prepare().proposedDate, QDate(2023, 3, 8)) << "the month's latest transaction";
}

TEST_F(SpendingEntryTest, OkChecksAskAndRefuseInTheirOrder)
{
    // The base form passes every check: a services line of 2 × 400,000 = 800,000 within a line of
    // 1,000,000 and a limit of 5,000,000. A VAT of 1 keeps the zero-VAT question away.
    const auto base = [] {
        SpendingForm f;
        f.accountKind = spJasa;
        f.kenanga = false;
        f.lineChosen = true;
        f.totalKeg = rp(1000000);
        f.volume = 2;
        f.hargaSatuan = rp(400000);
        f.amount = rp(800000);
        f.maxBelanja = rp(5000000);
        f.ppn = rp(1);
        f.date = QDate(2023, 3, 10);
        return f;
    };
    struct Case
    {
        const char* name;
        std::function<void(SpendingForm&)> change;
        // Messages come back in check order. Questions get a "?" prefix so they can be told from
        // refusals.
        QStringList texts; // questions marked "?"
    };
    const Case cases[] = {
        {"all well", [](SpendingForm&) {}, {}},
        {"no Kenanga choice",
         [](SpendingForm& f) { f.kenanga.reset(); },
         {"Belum ada pilihan metode belanja\n(Kenanga atau Non Kenanga)"}},
        {"construction has no Kenanga choice",
         [](SpendingForm& f) {
             // A construction account is checked without a Kenanga choice, unlike the services
             // account of the base form.
             f.accountKind = spKons;
             f.kenanga.reset();
         },
         {}},
        {"zero VAT", [](SpendingForm& f) { f.ppn = Money(); }, {"?Apakah anda akan melanjutkan tanpa nilai pajak ?"}},
        {"zero VAT without taxes",
         [](SpendingForm& f) {
             f.ppn = Money();
             f.usesTax = false;
         },
         {}},
        {"bank VAT above 11 %",
         [](SpendingForm& f) {
             f.bank = true;
             f.kenanga = true;
             f.ppn = rp(80000);
         },
         {"?Input nilai pajak tidak dapat melebihi batas maksimal (11% dari total Belanja)\nApakah akan dilanjutkan"}},
        {"no line then nothing else",
         [](SpendingForm& f) {
             f.ppn = Money();
             f.lineChosen = false;
             f.amount = Money();
         },
         {"?Apakah anda akan melanjutkan tanpa nilai pajak ?", "Kegiatan belum dipilih !!!"}},
        {"amount 0", [](SpendingForm& f) { f.amount = Money(); }, {"Jumlah Belanja masih 0 !!!"}},
        {"above the balance",
         [](SpendingForm& f) { f.maxBelanja = rp(700000); },
         {"Harga barang ditambah pajak melebihi saldo atau Pagu Kegiatan"}},
        {"volume over the line",
         [](SpendingForm& f) { f.volume = 3; },
         {"Tidak dapat melebihi anggaran, silahkan edit ulang"}},
        {"volume over the bank",
         [](SpendingForm& f) {
             // 2 × 450,000 = 900,000 exceeds the bank's 850,000, while the amount of 800,000 still
             // fits the limit. Only the volume message appears.
             f.bank = true;
             f.maxBelanja = rp(850000);
             f.hargaSatuan = rp(450000);
         },
         {"Tidak dapat melebihi saldo Bank"}},
        {"goods take the note's amount",
         [](SpendingForm& f) {
             // Goods take their amount from the note, so a volume of 30 over the line raises
             // nothing.
             f.accountKind = spBarang;
             f.volume = 30;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpendingForm f = base();
        c.change(f);
        QStringList texts;
        for (const SpendingMessage& m : okChecks(f))
            texts << (m.isQuestion() ? QStringLiteral("?") : QString()) + m.text;
        EXPECT_EQ(texts, c.texts);
    }
    SpendingForm over = base();
    over.maxBelanja = rp(1);
    // A cash form over its limit is refused under the "Validasi Saldo" caption and a cash-balance
    // title.
    const SpendingMessage m = okChecks(over).value(0);
    EXPECT_EQ(m.caption, QStringLiteral("Validasi Saldo"));
    EXPECT_EQ(m.title, QStringLiteral("Melebihi Batas Saldo Tunai"));
}

TEST_F(SpendingEntryTest, AccountsOfferWhatIsLeftOfTheirLines)
{
    // 1,200,000 spent for 24 units leaves 5,000,000 - 1,200,000 = 3,800,000 and 100 - 24 = 76
    // units on the goods line.
    ledger("SpentAAAAAAAAAAAAAAAAA", 4, rp(1200000), "2023-03-02", "GoodsLineAAAAAAAAAAAAA");
    db.exec("update kas_umum set volume=24 where id_kas_umum='SpentAAAAAAAAAAAAAAAAA'");
    // The soft-deleted row of 7 is not counted against the line.
    ledger("GoneAAAAAAAAAAAAAAAAAA", 15, rp(7), "2023-03-02", "GoodsLineAAAAAAAAAAAAA");
    db.exec("update kas_umum set soft_delete=1 where id_kas_umum='GoneAAAAAAAAAAAAAAAAAA'");
    // The services line is spent in full, so its account is not offered.
    ledger("AllAAAAAAAAAAAAAAAAAAA", 15, rp(5000000), "2023-03-02", "ServLineAAAAAAAAAAAAAA");
    // A line of a later month is not offered yet.
    planLine("AprilItemAAAAAAAAAAAAA", "AprilLineAAAAAAAAAAAAA", Services, "Servis April", 1, rp(700000), 84);

    const QList<SpendingAccount> accounts = entry().accounts();
    ASSERT_EQ(accounts.size(), 1) << "the services account is spent";
    const SpendingAccount& a = accounts[0];
    EXPECT_EQ(a.kodeRekening, Goods);
    EXPECT_EQ(a.neraca, QStringLiteral("Persediaan"));
    EXPECT_EQ(a.kind, spBarang);
    EXPECT_EQ(a.jumlah, rp(5000000));
    EXPECT_EQ(a.saldo, rp(1200000));
    EXPECT_EQ(a.sisa, rp(3800000));
    EXPECT_EQ(a.volumeSisa, 76);

    const QList<SpendingActivity> tree = entry().activities(Services);
    ASSERT_EQ(tree.size(), 1);
    // The activity tree still lists the spent line under its code, but the line cannot be chosen,
    // and saving against it throws.
    EXPECT_EQ(tree[0].idKode, QStringLiteral("06.05.01."));
    ASSERT_EQ(tree[0].lines.size(), 1);
    EXPECT_FALSE(tree[0].lines[0].choosable()) << "spent lines are listed but cannot be chosen";
    EXPECT_THROW(entry().save(service(rp(1000))), TolipError);
    EXPECT_EQ(entry().noteItems(Goods, Activity).value(0).sisa, rp(3800000));
}

TEST_F(SpendingEntryTest, SaveRefusesWhatTheDialogRefusesAndWritesNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(SpendingInput&)> change;
        const char* text;
    };
    // Each refusal carries the same text as the dialog's checks. The cases with no text only check
    // that save throws.
    const Case cases[] = {
        {"amount 0", [](SpendingInput& in) { in.amount = Money(); }, "Jumlah Belanja masih 0 !!!"},
        {"above the line", [](SpendingInput& in) { in.amount = rp(5000001); },
         "Harga barang ditambah pajak melebihi saldo atau Pagu Kegiatan"},
        {"no line", [](SpendingInput& in) { in.idRapbsPeriode.clear(); }, "Kegiatan belum dipilih !!!"},
        {"no Kenanga choice", [](SpendingInput& in) { in.kenanga.reset(); },
         "Belum ada pilihan metode belanja\n(Kenanga atau Non Kenanga)"},
        {"after the month", [](SpendingInput& in) { in.date = QDate(2023, 4, 1); }, nullptr},
        {"line of another account", [](SpendingInput& in) { in.kodeRekening = Goods; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpendingInput in = service(rp(1000000));
        c.change(in);
        try {
            entry().save(in);
            ADD_FAILURE() << "saved";
        } catch (const TolipError& e) {
            if (c.text) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.text));
            }
        }
        // A refused save writes no row.
        EXPECT_TRUE(rows().isEmpty());
    }
    // Cash beyond the day's balance, also when the dialog read the balance before the cash went elsewhere.
    SpendingStart poor = start();
    SpendingEntry kept(db, poor, FixtureUserId, 5);
    const SpendingInput spend = service(rp(600000));
    // The kept entry first reads the cash of 10,000,000.
    EXPECT_EQ(kept.balance(spend.date, rp(5000000)).balance, rp(10000000));
    // Another write to the opening cash row lowers it to 500,000, and the entry reads the new
    // value rather than the one it read before. The 600,000 spend then fails.
    db.exec("update kas_umum set saldo=500000 where id_ref_bku=9");
    EXPECT_EQ(kept.balance(spend.date, rp(5000000)).balance, rp(500000)) << "a write drops the kept balance";
    EXPECT_THROW(kept.save(spend), TolipError);
    // The opening cash is restored so the cases after it start from the seeded balance.
    db.exec("update kas_umum set saldo=10000000 where id_ref_bku=9");

    // A failure halfway through takes the rows already written with it.
    db.exec("create trigger fail_tax before insert on kas_umum when new.id_ref_bku=11 "
            "begin select raise(abort, 'disk full'); end");
    EXPECT_THROW(entry().save(goodsNote(rp(2220000))), std::exception);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(scalar("select count(*) from kas_umum_nota"), QStringLiteral("0"));
}

TEST_F(SpendingEntryTest, SplitNoteIsRefusedUnlessTheEarlierNotesAreMerged)
{
    // The earlier note of 1,500,000 on 5 March belongs to the same account and activity.
    entry().save(goodsNote(rp(1500000), "2023-03-05"));
    const QString earlier = scalar("select id_kas_nota from kas_umum_nota");
    // A small total, a Kenanga purchase and an entry without taxes do not count as splitting.
    EXPECT_FALSE(entry().splitNote(Goods, Activity, rp(500000), true, false).found());
    EXPECT_FALSE(entry().splitNote(Goods, Activity, rp(1000000), true, true).found());
    EXPECT_FALSE(entry().splitNote(Goods, Activity, rp(1000000), false, false).found());
    // An amount of 1,000,000 with taxes and no Kenanga gives 2,500,000 together with the earlier
    // note, so the earlier note is reported.
    const SplitNote split = entry().splitNote(Goods, Activity, rp(1000000), true, false);
    ASSERT_TRUE(split.found());
    EXPECT_EQ(split.noteIds, QStringList{earlier});
    EXPECT_EQ(split.earlier, rp(1500000));

    SpendingInput in = goodsNote(rp(1000000), "2023-03-09");
    try {
        entry().save(in);
        ADD_FAILURE() << "saved a split note";
    } catch (const TolipError& e) {
        EXPECT_EQ(e.message(), splitNoteRefusal().text);
    }
    // The refused save leaves only the earlier note's row.
    EXPECT_EQ(rows(), QStringList{"4:1500000:"});

    // "Yes": the earlier note and its rows are marked deleted, the new one replaces them.
    in.note->items[0].jumlahBelanja = rp(2220000);
    in.replacedNotes = split.noteIds;
    const WrittenSpending w = entry().save(in);
    EXPECT_EQ(
        rows(", ifnull(id_kas_nota,'')"),
        (QStringList{"4:2220000::" + w.idKasNota, "10:220000:ppn:" + w.idKasNota, "11:220000:ppn:" + w.idKasNota}));
    // Ordered by creation, the earlier note is marked deleted and the new one is live.
    EXPECT_EQ(
        scalar("select group_concat(soft_delete) from (select soft_delete from kas_umum_nota order by create_date, "
               "rowid)"),
        QStringLiteral("1,0"));
}

TEST_F(SpendingEntryTest, BackDatedEntryIsReSortedIntoItsPlace)
{
    // A row on 20 March is already booked when the entry dated 5 March is saved.
    ledger("LateAAAAAAAAAAAAAAAAAA", 6, rp(1000), "2023-03-20");
    const WrittenSpending w = entry().save(service(rp(100000), "2023-03-05"));
    EXPECT_TRUE(w.reSorted);
    Statement st(db, "select id_ref_bku from kas_umum where id_ref_bku not in (8,9) order by rowid");
    QList<int> order;
    while (st.step())
        order << st.integer(0);
    // The new spending row and its tax pair are rewritten ahead of the row of the 20th, so rowid
    // order follows the dates.
    EXPECT_EQ(order, (QList<int>{4, 10, 11, 6}));
    EXPECT_FALSE(entry().save(service(rp(100000), "2023-03-20")).reSorted) << "the same day needs no re-sort";
}

TEST(SpendingNoteChecks, TelephoneNumbersAndTheNoteRefusals)
{
    const struct
    {
        const char* number;
        bool telephone, mobile;
    } numbers[] = {
        {"0215551234", true, false},    {"(021) 555-1234", true, false}, {"081234567890", true, true},
        {"0812 3456 7890", true, true}, {"0802345678", true, false},     {"0810345678", true, false},
        {"21555123", false, false},     {"02155x1234", false, false},    {"081", false, false},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.number);
        EXPECT_EQ(validTelephone(n.number), n.telephone);
        EXPECT_EQ(validMobile(n.number), n.mobile);
    }
    SpendingNote note;
    note.handphone = "081234567890";
    NoteItem item;
    item.jumlahBelanja = Money::fromRupiah(300);
    note.items << item;
    // Calls noteCheck with its second argument set to true and the given balance, and returns the
    // refusal text, or empty when the note passes.
    const auto text = [&](const Money& balance) {
        const auto m = noteCheck(note, true, balance);
        return m ? m->text : QString();
    };
    // The shop name is checked first, then the balance (299 is below the 300 of the item), then
    // the telephone, then the mobile, and last whether either one is given.
    EXPECT_EQ(text(Money::fromRupiah(300)), QStringLiteral("Toko belum diisi"));
    note.namaToko = "Toko";
    EXPECT_EQ(text(Money::fromRupiah(300)), QString());
    EXPECT_EQ(text(Money::fromRupiah(299)), QStringLiteral("Sisa bank tidak mencukupi"));
    note.telp = "12345";
    EXPECT_EQ(text(Money::fromRupiah(300)), QStringLiteral("Mohon Masukan Nomer Telp dengan benar"));
    note.telp.clear();
    note.handphone = "0800000000";
    EXPECT_EQ(text(Money::fromRupiah(300)), QStringLiteral("Mohon Masukan Nomer Handphone dengan benar"));
    note.handphone.clear();
    EXPECT_EQ(text(Money::fromRupiah(300)), QStringLiteral("Nomer Telepon atau Handphone wajib diisi"));
}

TEST_F(SpendingEntryTest, BudgetsBefore2021ReadTheQuarterAndItsLaterCut)
{
    // Only lines of the old quarterly plan remain.
    db.exec("delete from rapbs_periode");
    // Quarter 1 holds 1,000,000; the fourth quarter cuts 300,000; the second quarter is not yet due.
    planLine("OldItemAAAAAAAAAAAAAAA", "OldQ1AAAAAAAAAAAAAAAAA", Services, "Servis", 2, rp(500000), 1);
    ItemMonthRow()
        .id("OldQ4AAAAAAAAAAAAAAAAA")
        .item("OldItemAAAAAAAAAAAAAAA")
        .period(4)
        .volume(-1)
        .unitPrice(rp(300000))
        .total(rp(-300000))
        .insert(db);
    ItemMonthRow()
        .id("OldQ2AAAAAAAAAAAAAAAAA")
        .item("OldItemAAAAAAAAAAAAAAA")
        .period(2)
        .volume(5)
        .unitPrice(rp(100000))
        .total(rp(500000))
        .insert(db);
    SpendingStart s = start();
    s.budgetYear = 2020;
    // In a 2020 budget, March reads the plan of quarter 1.
    EXPECT_EQ(s.planPeriode(), 1);
    const QList<SpendingAccount> accounts = SpendingEntry(db, s, FixtureUserId, 5).accounts();
    ASSERT_EQ(accounts.size(), 1);
    // Quarter 1 holds 2 × 500,000 = 1,000,000. The fourth quarter's cut of 300,000 leaves 700,000
    // and one unit of the two.
    EXPECT_EQ(accounts[0].jumlah, rp(1000000));
    EXPECT_EQ(accounts[0].sisa, rp(700000));
    EXPECT_EQ(accounts[0].volumeSisa, 1);
    // From the fourth quarter on the cut is an ordinary line of the plan.
    s.idPeriode = 90;
    // From October (90) the plan holds all three lines: 1,000,000 + 500,000 - 300,000 = 1,200,000.
    EXPECT_EQ(SpendingEntry(db, s, FixtureUserId, 5).accounts().value(0).jumlah, rp(1200000));
}

TEST_F(SpendingEntryTest, WhatTheDialogReadIsReadAgainOnceTheFileIsWritten)
{
    SpendingEntry e = entry();
    EXPECT_EQ(e.prepare().noBukti, QStringLiteral("BPU01"));
    e.save(service(rp(100000)));
    // The next voucher follows the highest one in the file: BPU01, then BPU02.
    EXPECT_EQ(e.prepare().noBukti, QStringLiteral("BPU02")) << "the booking wrote the file";
    // Another connection's write counts too.
    Database other;
    // A second connection opens the same file with the key of the first.
    other.open(db.path(), TDM::dbKey(), false);
    other.exec("update kas_umum set no_bukti='BPU07' where id_ref_bku=4");
    other.close();
    // The entry reads the file again after the other connection's write and continues from BPU07.
    EXPECT_EQ(e.prepare().noBukti, QStringLiteral("BPU08"));
}
