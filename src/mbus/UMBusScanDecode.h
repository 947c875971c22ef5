#pragma once

// The M-Bus scanner: finds wired and wireless meters through a gateway's analyzer and configuration modes.
//
// TMBusScanDecode lives on a thread of its own for as long as it exists (the Scan & Decode window keeps one
// for the rest of the process). Its socket, serial port, step timer, answer buffer, flags and both lists of
// found meters belong to that thread and are touched by nothing else. Every public request may be called
// from any thread: it is queued to the scanner's thread and acts there, in the order the requests were made.
// Everything the scanner reports comes as signals; a receiver on another thread gets them queued, with
// copies of the meters, so the window keeps its check boxes on its own copies and exports those.
//
// While a scan runs the scanner takes one step of its state machine every 40 ms, and at once when an
// answer arrives. Pause() (the window closed) lets a running scan run its end states first, leaving the
// gateway's mode and closing the socket, and only then stops the steps; Resume() lets them run again.

#include "mbus/MBusScanTypes.h"

#include <QLocale>
#include <QObject>

#include <atomic>
#include <memory>

class MBusScanMachine;
class QThread;
class ScanWorkerIo;

class TMBusScanDecode : public QObject {
    Q_OBJECT
public:
    // Starts the scanner's thread. `endpoints` are where the socket binds and where the gateway listens;
    // `locale` gives the date and time texts of decoded records.
    explicit TMBusScanDecode(const MBusScan::Endpoints &endpoints = {},
                             const QLocale &locale = QLocale::system());
    // Aborts a running scan, runs its end states as far as they go without waiting for answers, closes
    // the socket and ends the thread.
    ~TMBusScanDecode() override;

    // Requests. Start_Scan and Start_Scan_Wireless return false, and do nothing, while a scan runs or has
    // been requested and not yet ended; otherwise the scanner empties the list of that kind and starts.
    bool Start_Scan(const WiredScanSettings &settings);
    bool Start_Scan_Wireless(const WirelessScanSettings &settings);
    // Primary scan: ends after the current address, with the end event. Secondary scan: at the next
    // digit, without it. Wireless: at the next step.
    void Stop_Scan();
    // Ends at the next step, without the end event; the end states still leave the gateway's mode.
    void Abort_Scan();
    // Loads a key into the radio module for the wireless meter at `index`; accepted only while a wireless
    // scan listens. Key_Inserted reports the outcome; when accepted a fresh copy of the meter (with
    // Enable_Key and its key) follows as Wireless_Meter.
    void Insert_Wireless_Key(int index, const WirelessKey &key);
    // New Scan: the scanner forgets the meters it found (a start does this for its own kind).
    void Clear_Wired_List();
    void Clear_Wireless_List();
    // The window shown / closed: while paused no step runs. A new scanner is not paused.
    void Resume();
    void Pause();
    // Where the socket binds and the gateway listens for the scans that start after this request.
    void Set_Endpoints(const MBusScan::Endpoints &endpoints);
    // The name of a result file written at the end of every scan; empty writes none.
    void Set_Save_XML_File(const QString &fileName);

    // Safe to read from any thread. In_Scan is true from an accepted start until Scan_Finished.
    bool In_Scan() const { return FInScan.load() || startRequested_.load(); }
    MBusScan::Result Result() const { return MBusScan::Result(FResult.load()); }

signals:
    // Proc_Slave_List: progress of a wired scan (Slave_List_Line gives the window's text).
    void Slave_List(const ScanEvent &event);
    // A copy of a wired meter after each telegram read from it, at its index in the scanner's list (a
    // further telegram of the same meter comes again with the same index and more records).
    void Wired_Meter(int index, const TSlave_MBus &meter);
    // Proc_Wireless: a radio frame was handled (or a key was set) for the meter at `index`.
    void Wireless_Meter(int index, const TSlave_wMBus &meter);
    // The gateway confirmed its analyzer mode (wired) or its configuration mode (wireless).
    void Mode_Confirmed(TMBusType type);
    // The gateway named its radio module.
    void Radio_Module(TRadioModule module);
    // A wireless scan is listening (again, after a key was loaded).
    void Listening();
    void Key_Inserted(int index, bool accepted);
    // The socket or port could not be opened, or a result file could not be written: in words for the user.
    void Scan_Error(const QString &message);
    void Scan_Started(TMBusType type);
    // The scan's end states have run (the gateway left its mode, the socket is closed). `result` is
    // FResult; for a wired scan `meters` is every meter found, in the order found.
    void Scan_Finished(TMBusType type, MBusScan::Result result, const QList<TSlave_MBus> &meters);

private:
    friend class ScanWorkerIo;
    template <typename F> void post(F &&request);

    std::unique_ptr<QThread> thread_;
    ScanWorkerIo *io_ = nullptr; // lives on thread_, deleted there
    std::atomic<bool> FInScan{false};
    std::atomic<int> FResult{MBusScan::NotRun};
    std::atomic<bool> startRequested_{false};
};
