/*
 * Adapts WorkPaperService to the WorkPaperOps interface that the work-paper window and the CLI
 * use, over the data module's main connection Con1. Each operation builds a fresh service from the
 * stored session, runs one service call and turns its WorkPaperOutcome into a WorkPaperResult
 * through resultOf. The long operations get the caller's progress observer; the others get none.
 * The few read-only facts (revision present, highest revision, student count, newest total) are
 * queried straight on Con1 with bound parameters.
 */
#include "budget/WorkPaperOps.h"

#include "budget/WorkPaperService.h"
#include "db/Statement.h"
#include "db/TDM.h"

namespace {

// Maps four outcomes onto three kinds. Refused carries caption, title and text for the dialog.
// NothingToDo and Cancelled both become Nothing, so a cancelled copy shows nothing. Done keeps the
// budget id, and only when the outcome has a message does it move that message's caption and text
// into caption and notice; the title is dropped.
WorkPaperResult resultOf(const WorkPaperOutcome& o)
{
    WorkPaperResult r;
    r.budgetId = o.budgetId;
    switch (o.result) {
    case WorkPaperOutcome::Result::Done:
        r.kind = WorkPaperResult::Kind::Done;
        // a copy of last year's work paper that fell back to an empty one says why
        if (!o.message.isEmpty()) {
            r.caption = o.message.caption;
            r.notice = o.message.text;
        }
        break;
    case WorkPaperOutcome::Result::Refused:
        r.kind = WorkPaperResult::Kind::Refused;
        r.caption = o.message.caption;
        r.title = o.message.title;
        r.text = o.message.text;
        break;
    case WorkPaperOutcome::Result::NothingToDo:
    case WorkPaperOutcome::Result::Cancelled:
        r.kind = WorkPaperResult::Kind::Nothing;
        break;
    }
    return r;
}

// The operations over the data module's main connection.
class ServiceOps : public WorkPaperOps
{
public:
    ServiceOps(TDM& dm, const WorkPaperSession& session) : m_dm(dm), m_session(session) {}

    WorkPaperResult create(int source, const Money& amount, qint64 students, bool copy,
                           ProgressObserver* observer) override
    {
        return resultOf(service(observer).createWorkPaper(source, amount, students, copy));
    }
    WorkPaperResult createSilpa(int source, const Money& amount) override
    {
        // Source 33 goes to the path that writes volume 0 and no unit price. Every other source
        // goes to createSilpaAfkin, which writes nothing unless the source is 34 or 35.
        return resultOf(source == 33 ? service().createSilpaReguler(amount)
                                     : service().createSilpaAfkin(source, amount));
    }
    WorkPaperResult revise(int source, qint64 students, const Money& amount, const Money& ceiling,
                           ProgressObserver* observer) override
    {
        RevisionInput input;
        input.studentCount = students;
        input.amount = amount;
        input.pagu = ceiling;
        return resultOf(service(observer).revise(source, input));
    }
    bool revisionExists(int source) override
    {
        Statement st(m_dm.Con1, QStringLiteral("select count(1) from anggaran where is_revisi=100 and soft_delete=0 "
                                               "and is_aktif=1 and id_ref_sumber_dana=?1"));
        st.bind(1, source);
        // True when at least one live, active row with is_revisi 100 exists for the source. This
        // is the same count revise checks inside its transaction before it writes.
        return st.step() && st.integer(0) >= 1;
    }
    WorkPaperResult shiftAllowed(int source) override
    {
        const WorkPaperOutcome o = service().checkShiftLimit(source);
        // A default WorkPaperResult has kind Done, so anything but a refusal reads as allowed.
        // That includes NothingToDo when the source has no current row.
        return o.result == WorkPaperOutcome::Result::Refused ? resultOf(o) : WorkPaperResult{};
    }
    WorkPaperResult shift(int source, ProgressObserver* observer) override
    {
        return resultOf(service(observer).shift(source));
    }
    WorkPaperResult cancelShift(int source) override { return resultOf(service().cancelShift(source)); }
    int highestRevision(int source) override
    {
        // Unlike revisionExists, inactive rows count here; only soft-deleted ones are left out.
        Statement st(m_dm.Con1,
                     QStringLiteral("select max(is_revisi) from anggaran where soft_delete=0 and id_ref_sumber_dana=?1"));
        st.bind(1, source);
        return st.step() ? st.integer(0) : 0;
    }
    WorkPaperResult deleteAll(int source) override { return resultOf(service().deleteAll(source)); }
    WorkPaperResult deleteRevision(int source) override { return resultOf(service().deleteRevision(source)); }
    WorkPaperResult resetAfkin(int source) override { return resultOf(service().resetAfkin(source)); }
    WorkPaperResult allowed(int source, WorkPaperCommand command) override
    {
        const std::optional<WorkPaperOutcome> refused = service().refusal(source, command);
        return refused ? resultOf(*refused) : WorkPaperResult{};
    }
    RetiredRows resetRows(int source) override { return service().resetRows(source); }
    qint64 schoolStudents() override
    {
        // Takes the first row of mst_sekolah, or 0 when the table is empty.
        Statement st(m_dm.Con1, QStringLiteral("select jumlah_siswa from mst_sekolah"));
        return st.step() ? st.int64(0) : 0;
    }
    Money latestTotal(int source) override
    {
        // Newest by last_update among live, active rows below is_revisi 100, so a revision row's
        // total is never returned. An empty Money means no such row.
        Statement st(m_dm.Con1, QStringLiteral("select jumlah from anggaran where soft_delete=0 and is_aktif=1 and "
                                               "is_revisi<100 and id_ref_sumber_dana=?1 order by last_update desc"));
        st.bind(1, source);
        return st.step() ? st.money(0) : Money();
    }
    bool previousYearFileExists() override { return service().previousYearFileExists(); }

private:
    // A new service is built for each call from the stored session copy and the given observer, or
    // null for operations that report no progress.
    WorkPaperService service(ProgressObserver* observer = nullptr)
    {
        return WorkPaperService(m_dm, m_session, observer);
    }

    TDM& m_dm;
    WorkPaperSession m_session;
};

} // namespace

// The caller owns the returned object. It keeps a reference to dm, so dm must outlive it; the
// session is copied into it.
std::unique_ptr<WorkPaperOps> makeWorkPaperOps(TDM& dm, const WorkPaperSession& session)
{
    return std::make_unique<ServiceOps>(dm, session);
}
