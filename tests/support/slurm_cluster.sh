# A private single-node Slurm for the tests; source it. Everything lives under one temporary
# directory: munge's key and socket, slurm.conf on free loopback ports, state, spool, logs and
# pid files. Nothing is started by a service manager and nothing outside the directory is
# touched; the daemons are stopped by their process ids.
#
#   start_slurm_cluster DIR [CPUS]
#                             starts munged, slurmctld and slurmd with a node of CPUS
#                             processors (default 4), exports SLURM_CONF, and returns once the
#                             node takes jobs; status 1 (with the logs on standard error) when
#                             it does not come up
#   stop_slurm_cluster        stops the three daemons by pid; safe to call twice, and from a trap
#   stop_slurm_controller, start_slurm_controller
#                             slurmctld alone, as a restart of the controller
#   start_test_slurm_for_jobs a test's own cluster under its scratch directory (test_lib.sh
#                             sourced first), stopped at the test's end, for jobs whose render
#                             lines need the bandrender beside $BANDRUN

slurm_cluster_dir=""
slurm_cluster_pids=()

# Two free loopback TCP ports, as the system hands them out.
slurm_free_ports() {
  /usr/bin/python3 - <<'PY'
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in sockets))
PY
}

slurm_write_conf() {
  local dir=$1 host=$2 controller_port=$3 node_port=$4 cpus=$5
  cat > "$dir/slurm.conf" <<CONF
ClusterName=bandfarm-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.sock
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
SchedulerParameters=sched_interval=1
MinJobAge=300
MpiDefault=none
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
}

slurm_show_logs() {
  local log
  for log in "$slurm_cluster_dir"/munge/munged.log "$slurm_cluster_dir"/slurmctld.log \
    "$slurm_cluster_dir"/slurmd.log; do
    [ -f "$log" ] && { echo "== $log"; tail -n 20 "$log"; } >&2
  done
}

start_slurm_cluster() {
  local dir=$1 cpus=${2:-4} host ports
  slurm_cluster_dir=$dir
  host=$(hostname -s)
  read -r -a ports < <(slurm_free_ports)
  mkdir -p "$dir/munge" "$dir/state" "$dir/spool"
  chmod 700 "$dir/munge"
  head -c 1024 /dev/urandom > "$dir/munge/munge.key"
  chmod 600 "$dir/munge/munge.key"
  slurm_write_conf "$dir" "$host" "${ports[0]}" "${ports[1]}" "$cpus"
  export SLURM_CONF=$dir/slurm.conf

  munged --force --key-file="$dir/munge/munge.key" --socket="$dir/munge/munge.sock" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" \
    --seed-file="$dir/munge/munge.seed" || { slurm_show_logs; return 1; }
  slurm_cluster_pids+=("$(cat "$dir/munge/munged.pid")")
  # In the foreground (-D) as children of this shell, so that their ids are known at once.
  slurmctld -D -f "$SLURM_CONF" > "$dir/slurmctld.out" 2>&1 &
  slurm_cluster_pids+=($!)
  slurmd -D -f "$SLURM_CONF" > "$dir/slurmd.out" 2>&1 &
  slurm_cluster_pids+=($!)

  local _
  for _ in $(seq 300); do
    [ "$(sinfo -h -o %T 2> /dev/null)" = idle ] && return 0
    sleep 0.1
  done
  echo "the private Slurm did not come up: sinfo says '$(sinfo -h -o %T 2>&1)'" >&2
  slurm_show_logs
  return 1
}

stop_slurm_cluster() {
  local pid
  # Last started first: slurmd, slurmctld, then munged, which the other two need to the end.
  for ((i = ${#slurm_cluster_pids[@]} - 1; i >= 0; i--)); do
    pid=${slurm_cluster_pids[i]}
    kill "$pid" 2> /dev/null || continue
    for _ in $(seq 100); do
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.05
    done
    kill -KILL "$pid" 2> /dev/null || true
  done
  slurm_cluster_pids=()
}

# slurmctld alone, stopped and started again while the jobs go on under slurmd (a controller
# restart, as on a cluster): the second of the cluster's daemons.
stop_slurm_controller() {
  local pid=${slurm_cluster_pids[1]}
  kill "$pid" 2> /dev/null || return 0
  while kill -0 "$pid" 2> /dev/null; do sleep 0.05; done
}

start_slurm_controller() {
  slurmctld -D -f "$SLURM_CONF" >> "$slurm_cluster_dir/slurmctld.out" 2>&1 &
  slurm_cluster_pids[1]=$!
}

start_test_slurm_for_jobs() {
  [ -x "$(dirname "$BANDRUN")/bandrender" ] ||
    give_up "no bandrender beside $BANDRUN: the render lines need it"
  at_exit stop_slurm_cluster
  start_slurm_cluster "$scratch/slurm"
}
