# A one-node Slurm cluster for tests, started and stopped by the test itself:
# munged, slurmctld and slurmd run as root in the foreground of background
# jobs (no systemd, no service files), reached only on the loopback address,
# with every file (keys, config, state, logs, the job completion list) in a
# folder of the caller's. Source this file, then:
#
#   trap 'slurm_cluster_stop' EXIT     # first: it stops by PID even on failure
#   slurm_cluster_start "$work/cluster"
#   sbatch ...; slurm_wait_for_jobs 60; slurm_job_states JOBID
#
# SLURM_CONF is exported, so sbatch, squeue, scontrol and scancel reach this
# cluster only. What a test cluster needs, each learnt the hard way:
# - With loopback-only communication the daemons bind to the address the
#   machine's host name resolves to (and slurmctld exits when it resolves to
#   nothing), not to the address in the config. So they run in a host-name
#   namespace of their own named "localhost", which resolves to loopback
#   everywhere (see slurm_choose_node for machines without namespaces).
# - A requeued task waits for the previous one's credential to expire
#   (120 s by default), so credentials live a few seconds here.
# - Job accounting (sacct) needs slurmdbd and a database; the completion
#   records go to a text file instead, one line per finished task.
# - Process tracking and CPU binding without cgroups: proctrack/linuxproc
#   and task/affinity.

slurm_cluster_pids=()
slurm_cluster_dir=

# A TCP port nobody listens on now, from the kernel's choice.
slurm_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("", 0)); print(s.getsockname()[1])'
}

# Sets slurm_node and slurm_address: "localhost" and 127.0.0.1 in a
# host-name namespace of the daemons' own; without namespaces (a container
# without the right to make them), the machine's own name and the address
# it resolves to: loopback where it resolves to 127.x, else the machine's
# own interface, which is then the one the daemons listen on (said on
# stderr). Fails when the name resolves to nothing, as slurmctld would.
slurm_choose_node() {
  if unshare --uts true 2>/dev/null; then
    slurm_namespace=yes
    slurm_node=localhost
    slurm_address=127.0.0.1
    return
  fi
  slurm_namespace=no
  slurm_node=$(hostname)
  slurm_address=$(getent ahostsv4 "$slurm_node" | awk '{print $1; exit}')
  if [[ -z $slurm_address ]]; then
    echo "slurm_cluster: no host-name namespace (unshare --uts) and the host name" \
      "$slurm_node resolves to no address; add it to /etc/hosts" >&2
    return 1
  fi
  if [[ $slurm_address != 127.* ]]; then
    echo "slurm_cluster: no host-name namespace here; the daemons listen on $slurm_address," \
      "the address of the host name $slurm_node" >&2
  fi
}

# Runs a daemon in the background under the node's host name; its PID is
# the daemon's own (unshare and sh exec it).
slurm_run_daemon() {
  local log=$1
  shift
  if [[ $slurm_namespace == yes ]]; then
    unshare --uts sh -c 'hostname localhost && exec "$@"' daemon "$@" >>"$log" 2>&1 &
  else
    "$@" >>"$log" 2>&1 &
  fi
  slurm_cluster_pids+=($!)
}

# Waits up to $2 seconds for a command to succeed.
slurm_wait_until() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  for ((i = 0; i < tries; ++i)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Starts the cluster in folder $1. The daemons run as root (slurmd starts
# every task as its submitting user); as anyone else this exits 77, which the
# test runner shows as skipped.
slurm_cluster_start() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "slurm_cluster: needs root (the Slurm daemons run as root); skipped" >&2
    exit 77
  fi
  slurm_cluster_dir=$1
  local dir=$1
  mkdir -p "$dir"/{state,spool,log}
  chmod 700 "$dir"
  slurm_choose_node

  # munge: a fresh key, readable by its owner only, as munged demands.
  dd if=/dev/urandom of="$dir/munge.key" bs=1024 count=1 status=none
  chmod 400 "$dir/munge.key"
  slurm_run_daemon "$dir/log/munged.out" munged --foreground --force \
    --key-file="$dir/munge.key" --socket="$dir/munge.socket" --pid-file="$dir/munged.pid" \
    --log-file="$dir/log/munged.log" --seed-file="$dir/munge.seed"
  slurm_wait_until 10 test -S "$dir/munge.socket" ||
    { echo "slurm_cluster: munged did not start:" >&2; cat "$dir"/log/munged.* >&2; return 1; }

  local cpus
  cpus=$(nproc)
  cat >"$dir/slurm.conf" <<EOF
ClusterName=orbulettest
SlurmctldHost=$slurm_node($slurm_address)
SlurmctldPort=$(slurm_free_port)
SlurmdPort=$(slurm_free_port)
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge.socket,cred_expire=5
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/affinity
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/jobcomp.txt
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
# Quick turns for a test: scheduling, requeue and step end.
SchedulerParameters=sched_interval=1
# Finished jobs stay known long enough to be requeued by a test.
MinJobAge=300
KillWait=5
InactiveLimit=0
NodeName=$slurm_node NodeAddr=$slurm_address CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$slurm_node Default=YES MaxTime=INFINITE State=UP OverSubscribe=NO
EOF
  export SLURM_CONF=$dir/slurm.conf
  slurm_run_daemon "$dir/log/slurmctld.out" slurmctld -D -i -f "$dir/slurm.conf"
  slurm_run_daemon "$dir/log/slurmd.out" slurmd -D -f "$dir/slurm.conf" -N "$slurm_node"
  if ! slurm_wait_until 30 slurm_node_ready; then
    echo "slurm_cluster: the node did not come up:" >&2
    tail -n 20 "$dir"/log/* >&2
    return 1
  fi
}

slurm_node_ready() {
  sinfo --noheader --states=idle,mixed,allocated --format=%N | grep -q .
}

# Waits up to $1 seconds until no job of this cluster is pending or running
# (polled: `sbatch --wait` answers long after the last task ends).
slurm_wait_for_jobs() {
  local seconds=$1
  if ! slurm_wait_until "$seconds" slurm_queue_empty; then
    echo "slurm_cluster: jobs still queued after ${seconds}s:" >&2
    squeue >&2
    return 1
  fi
}

slurm_queue_empty() {
  [[ -z $(squeue --noheader --format=%i) ]]
}

# "TASK STATE EXITCODE" per finished task of job $1, in task order, from the
# completion file (its last record per task: a requeued task's latest run).
slurm_job_states() {
  local job=$1
  [[ -f $slurm_cluster_dir/jobcomp.txt ]] || return 0
  awk -v job="$job" '
    {
      id = ""; array = ""; task = ""; state = ""; code = ""
      for (i = 1; i <= NF; ++i) {
        split($i, kv, "=")
        if (kv[1] == "JobId") id = kv[2]
        if (kv[1] == "ArrayJobId") array = kv[2]
        if (kv[1] == "ArrayTaskId") task = kv[2]
        if (kv[1] == "JobState") state = kv[2]
        if (kv[1] == "ExitCode") code = kv[2]
      }
      if (array == job) last[task] = task " " state " " code
    }
    END { for (t in last) print last[t] }' "$slurm_cluster_dir/jobcomp.txt" | sort -n
}

# Cancels what is left, then stops the daemons by their PIDs: TERM, and KILL
# for any still running after five seconds. Safe to call twice.
slurm_cluster_stop() {
  ((${#slurm_cluster_pids[@]} > 0)) || return 0
  scancel --full --user=root >/dev/null 2>&1 && slurm_wait_until 10 slurm_queue_empty || true
  local pids=()
  for ((i = ${#slurm_cluster_pids[@]} - 1; i >= 0; --i)); do pids+=("${slurm_cluster_pids[i]}"); done
  kill -TERM "${pids[@]}" 2>/dev/null || true
  local pid
  for pid in "${pids[@]}"; do
    for ((t = 0; t < 50; ++t)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  slurm_cluster_pids=()
}
